// Placeholder until the WebP codec lands: reads nothing, writes nothing.
#include "imaging/io/Codecs.h"

namespace {
class WebPCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::WebP; }
    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::failed(QStringLiteral("WebP reading is not available yet"));
    }
};
} // namespace

const ImageCodec &WebPCodec()
{
    static const WebPCodecImpl codec;
    return codec;
}
