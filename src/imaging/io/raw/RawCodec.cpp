// Placeholder until the Raw codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class RawCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::CameraRaw; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("Raw reading is not available yet"));
    }
};
} // namespace

const ImageCodec &RawCodec()
{
    static const RawCodecImpl codec;
    return codec;
}

bool IsCameraRawData(const QByteArray &)
{
    return false;
}
