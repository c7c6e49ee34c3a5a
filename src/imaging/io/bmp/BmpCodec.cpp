// Placeholder until the Bmp codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class BmpCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Bmp; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Bmp reading is not available yet"));
    }
};
} // namespace

const ImageCodec &BmpCodec()
{
    static const BmpCodecImpl codec;
    return codec;
}
