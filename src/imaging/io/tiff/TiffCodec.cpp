// Placeholder until the Tiff codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class TiffCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Tiff; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Tiff reading is not available yet"));
    }
};
} // namespace

const ImageCodec &TiffCodec()
{
    static const TiffCodecImpl codec;
    return codec;
}
