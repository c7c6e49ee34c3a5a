// Placeholder until the Fallback codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class FallbackCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Other; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Fallback reading is not available yet"));
    }
};
} // namespace

const ImageCodec &FallbackCodec()
{
    static const FallbackCodecImpl codec;
    return codec;
}
