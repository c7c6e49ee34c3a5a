// Placeholder until the Pdf codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class PdfCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Pdf; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Pdf reading is not available yet"));
    }
};
} // namespace

const ImageCodec &PdfCodec()
{
    static const PdfCodecImpl codec;
    return codec;
}
