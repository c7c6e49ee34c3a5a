// Placeholder until the Jpeg codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class JpegCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Jpeg; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Jpeg reading is not available yet"));
    }
};
} // namespace

const ImageCodec &JpegCodec()
{
    static const JpegCodecImpl codec;
    return codec;
}
