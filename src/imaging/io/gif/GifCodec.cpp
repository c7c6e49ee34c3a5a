// Placeholder until the Gif codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class GifCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Gif; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Gif reading is not available yet"));
    }
};
} // namespace

const ImageCodec &GifCodec()
{
    static const GifCodecImpl codec;
    return codec;
}
