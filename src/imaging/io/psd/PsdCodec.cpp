// Placeholder until the Psd codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class PsdCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Psd; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Psd reading is not available yet"));
    }
};
} // namespace

const ImageCodec &PsdCodec()
{
    static const PsdCodecImpl codec;
    return codec;
}
