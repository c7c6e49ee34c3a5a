// Placeholder until the Tga codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class TgaCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Tga; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Tga reading is not available yet"));
    }
};
} // namespace

const ImageCodec &TgaCodec()
{
    static const TgaCodecImpl codec;
    return codec;
}
