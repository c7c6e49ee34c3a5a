/*
 * Registers the PSD codec: files that begin with "8BPS" are read by ReadPsd and written by
 * WritePsd.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/psd/PsdReader.h"
#include "imaging/io/psd/PsdWriter.h"

namespace {

// Photoshop documents and large documents (PSB) alike.
bool isPsd(QByteArrayView head, QByteArrayView)
{
    return HasBytesAt(head, 0, "8BPS", 4);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Psd, 4, 0, isPsd}};
constexpr const char *kScanned[] = {"psd"};
constexpr const char *kWritten[] = {"psd"};

class PsdCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }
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

// One shared instance, created on the first call.
const ImageCodec &PsdCodec()
{
    static const PsdCodecImpl codec;
    return codec;
}
