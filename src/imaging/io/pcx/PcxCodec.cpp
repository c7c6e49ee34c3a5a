// Placeholder until the Pcx codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class PcxCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Pcx; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Pcx reading is not available yet"));
    }
};
} // namespace

const ImageCodec &PcxCodec()
{
    static const PcxCodecImpl codec;
    return codec;
}
