/*
 * Provides the TIFF codec, which hands reading to the TiffReader functions and writing to
 * WriteTiffPage over a TiffHandle. A single write opens a handle over the sink, writes one page
 * and closes it. A multi-page document keeps one handle across addPage calls. If a page fails
 * after it was begun, finish closes the file and rewrites the directory chain so that it ends at
 * the last completed page.
 */
#include "imaging/io/Codecs.h"

#include "imaging/io/tiff/TiffHandle.h"
#include "imaging/io/tiff/TiffPageWriter.h"
#include "imaging/io/tiff/TiffReader.h"

#include <QtEndian>

namespace {

// Ends a classic TIFF's directory chain after its first pageCount directories, dropping the
// unfinished page libtiff wrote when a later page failed half-way.
bool truncateDirectoryChain(ByteSink &sink, int pageCount)
{
    // Offsets are read little-endian; the first directory's offset sits at byte 4.
    auto readU32 = [&](qint64 at, quint32 &value) {
        uchar bytes[4];
        return sink.seek(at) && sink.read(bytes, 4) == 4 && (value = qFromLittleEndian<quint32>(bytes), true);
    };
    quint32 offset = 0;
    if (!readU32(4, offset))
        return false;
    for (int page = 0; page < pageCount; ++page) {
        uchar countBytes[2];
        if (offset == 0 || !sink.seek(offset) || sink.read(countBytes, 2) != 2)
            return false;
        // A classic directory is a 2-byte entry count, 12 bytes an entry, then the 4-byte next
        // offset. Example: 10 entries at offset 8 put that offset at 8 + 2 + 120 = 130.
        const qint64 nextField = qint64(offset) + 2 + 12 * qint64(qFromLittleEndian<quint16>(countBytes));
        if (page == pageCount - 1) {
            const uchar zero[4] = {0, 0, 0, 0};
            // Zeroing the last kept page's next offset ends the chain there; the sink is then left
            // at its end.
            return sink.seek(nextField) && sink.write(zero, 4) && sink.seek(sink.size());
        }
        if (!readU32(nextField, offset))
            return false;
    }
    // Reached only when pageCount is not positive.
    return false;
}

class TiffDocument final : public DocumentWriter {
public:
    explicit TiffDocument(ByteSink &sink) : sink_(sink), handle_(TiffHandle::openForWriting(sink)) {}

    IOResult addPage(const WorkImage &image, IOContext &context) override
    {
        // After a page was left half written, further pages are refused.
        if (unfinishedPage_)
            return IOResult::failed(QStringLiteral("The document cannot take pages after a failed page"));
        bool started = false;
        IOResult result = WriteTiffPage(handle_, image, context, started);
        if (result.ok())
            ++pages_;
        // Takes started as WriteTiffPage leaves it, whatever the result.
        unfinishedPage_ = started;
        return result;
    }

    IOResult finish(IOContext &) override
    {
        if (pages_ == 0)
            return IOResult::failed(QStringLiteral("The TIFF document has no page"));
        // The handle is closed first so libtiff flushes its directories before the chain is
        // edited.
        const bool closed = handle_.close();
        if (unfinishedPage_) {
            if (!truncateDirectoryChain(sink_, pages_))
                return IOResult::failed(QStringLiteral("Cannot complete the TIFF document"));
            // Close errors are disregarded here, since the failed page may have caused them.
            return IOResult::success();
        }
        return closed ? IOResult::success()
                      : IOResult::failed(handle_.firstError(QStringLiteral("Cannot complete the TIFF document")));
    }

private:
    ByteSink &sink_;
    TiffHandle handle_;
    int pages_ = 0;
    bool unfinishedPage_ = false;
};

// Classic and BigTIFF headers of either byte order. Camera RAW files with a TIFF header are
// claimed by the RAW codec, which stands earlier in the codec table.
bool isTiff(QByteArrayView head, QByteArrayView)
{
    // Byte order mark plus 42 (classic) or 43 (BigTIFF), in either byte order.
    return HasBytesAt(head, 0, "II*\0", 4) || HasBytesAt(head, 0, "MM\0*", 4) || HasBytesAt(head, 0, "II+\0", 4) ||
           HasBytesAt(head, 0, "MM\0+", 4);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Tiff, 4, 0, isTiff}};
constexpr const char *kScanned[] = {"tif", "tiff"};
constexpr const char *kWritten[] = {"tif", "tiff"};

class TiffCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    IOResult imageCount(const QByteArray &data, int &count) const override { return CountTiffPages(data, count); }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context) const override
    {
        return ReadTiffPage(data, options, image, context);
    }

    std::unique_ptr<FrameReader> openFrames(QByteArray data) const override
    {
        return std::make_unique<TiffPages>(std::move(data));
    }

    bool canWrite() const override { return true; }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        TiffHandle handle = TiffHandle::openForWriting(sink);
        bool started = false;
        IOResult result = WriteTiffPage(handle, image, context, started);
        if (!result.ok())
            return result;
        // A page written without error can still fail when libtiff flushes it on close.
        return handle.close() ? IOResult::success()
                              : IOResult::failed(handle.firstError(QStringLiteral("Cannot complete the TIFF file")));
    }

    std::unique_ptr<DocumentWriter> createDocument(ByteSink &sink, const IOParams &) const override
    {
        return std::make_unique<TiffDocument>(sink);
    }
};

} // namespace

const ImageCodec &TiffCodec()
{
    // A function-local static is built once, on first use.
    static const TiffCodecImpl codec;
    return codec;
}
