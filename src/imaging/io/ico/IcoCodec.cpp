// Placeholder until the Ico codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class IcoCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Ico; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Ico reading is not available yet"));
    }
};
} // namespace

const ImageCodec &IcoCodec()
{
    static const IcoCodecImpl codec;
    return codec;
}
