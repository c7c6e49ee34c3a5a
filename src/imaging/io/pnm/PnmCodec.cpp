// Placeholder until the Pnm codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class PnmCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Pnm; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Pnm reading is not available yet"));
    }
};
} // namespace

const ImageCodec &PnmCodec()
{
    static const PnmCodecImpl codec;
    return codec;
}
