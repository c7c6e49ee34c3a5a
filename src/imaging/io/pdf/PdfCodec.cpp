#include "imaging/io/Codecs.h"

#include "imaging/io/pdf/PdfDocument.h"

namespace {

// PDF is written only: a one-page document per saved image, or a document of many pages.
// Claimed so that a PDF is refused as such rather than handed to the fallback reader.
bool isPdf(QByteArrayView head, QByteArrayView)
{
    return HasBytesAt(head, 0, "%PDF", 4);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Pdf, 4, 0, isPdf}};
constexpr std::span<const char *const> kScanned;
constexpr const char *kWritten[] = {"pdf"};

class PdfCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    IOResult read(const QByteArray &, const ReadOptions &, WorkImage &, IOContext &) const override
    {
        return IOResult::cannotOpen(QStringLiteral("PDF files are not read"));
    }

    bool canWrite() const override { return true; }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        PdfDocument document(sink, image.Params);
        if (IOResult page = document.addPage(image, context); !page.ok())
            return page;
        return document.finish(context);
    }

    std::unique_ptr<DocumentWriter> createDocument(ByteSink &sink, const IOParams &params) const override
    {
        return std::make_unique<PdfDocument>(sink, params);
    }
};

} // namespace

const ImageCodec &PdfCodec()
{
    static const PdfCodecImpl codec;
    return codec;
}
