#include "imaging/io/Codecs.h"
#include "imaging/io/psd/PsdReader.h"
#include "imaging/io/psd/PsdWriter.h"

namespace {
class PsdCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Psd; }
    IOResult read(const QByteArray &data, const ReadOptions &, WorkImage &image, IOContext &context) const override
    {
        return ReadPsd(data, image, context);
    }
    bool canWrite() const override { return true; }
    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        return WritePsd(image, sink, context);
    }
};
} // namespace

const ImageCodec &PsdCodec()
{
    static const PsdCodecImpl codec;
    return codec;
}
