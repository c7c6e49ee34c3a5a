// Placeholder until the Png codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class PngCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Png; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Png reading is not available yet"));
    }
};
} // namespace

const ImageCodec &PngCodec()
{
    static const PngCodecImpl codec;
    return codec;
}
