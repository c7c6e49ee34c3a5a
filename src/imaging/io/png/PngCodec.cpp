// PNG files through libpng. libpng reports errors by longjmp, so every call that may fail runs in
// a function that holds no object with a destructor: the C++ objects live in the callers.
#include "imaging/io/Codecs.h"

#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/bmp/BitmapHelpers.h"
#include "imaging/io/metadata/Exif.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// The tEXt or iTXt keyword under which PNG files store an XMP packet.
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";
// Deflate codes at most 258 bytes in two bits of a block: no stream expands more than 1032 times.
constexpr qint64 kDeflateExpansion = 1032;

// Error state shared with libpng's callbacks; plain data only, as it lives across longjmp.
struct PngError {
    // Fixed arrays, so nothing needs freeing after a longjmp; snprintf cuts longer messages to 199
    // characters.
    char message[200] = {};
    char warning[200] = {}; // the first warning: damaged ancillary data that was skipped
    bool ranOut = false;    // the data ended early: a truncated file rather than a corrupt one
};

// position never passes size, because readFromMemory caps each copy at the bytes that remain.
struct MemorySource {
    const png_byte *data;
    std::size_t size;
    std::size_t position;
    PngError *error;
};

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    // libpng's error callback must not return: png_longjmp goes back to the setjmp in whichever
    // helper made the failing call, and that helper returns false with the message saved here.
    auto *error = static_cast<PngError *>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message)
{
    auto *error = static_cast<PngError *>(png_get_error_ptr(png));
    // Only the first warning is kept; later ones are dropped.
    if (!error->warning[0])
        std::snprintf(error->warning, sizeof error->warning, "%s", message);
}

// Past the end of the data, libpng gets zeros: it decodes every row the real bytes hold and then
// stops at the first invalid chunk or deflate block, so a truncated file keeps its upper part.
void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto *source = static_cast<MemorySource *>(png_get_io_ptr(png));
    // size - position cannot wrap, since position never exceeds size.
    const std::size_t available = std::min(length, source->size - source->position);
    std::memcpy(out, source->data + source->position, available);
    source->position += available;
    if (available < length) {
        source->error->ranOut = true;
        std::memset(out + available, 0, length - available);
    }
}

// What the header says and how the rows are to be delivered.
struct PngHeader {
    png_uint_32 width = 0, height = 0;
    // channels is read before the transformations are applied, so it counts the file's channels,
    // not the bitmap's.
    int bitDepth = 0, colorType = 0, interlace = 0, channels = 0;
    bool hasTrns = false;
    QImage::Format format = QImage::Format_Invalid;
};

// Reads the chunks before the image data and sets up the transformations to the bitmap format.
bool readHeader(png_structp png, png_infop info, PngHeader *h)
{
    // Non-zero only when onError jumps back here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &h->width, &h->height, &h->bitDepth, &h->colorType, &h->interlace, nullptr, nullptr);
    h->channels = png_get_channels(png, info);
    h->hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // 16-bit samples are scaled to 8 bits; BitsPerSample still reports the file's depth.
    if (h->bitDepth == 16)
        png_set_scale_16(png);
    if (h->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png); // one index per byte; tRNS goes into the colour table
        h->format = QImage::Format_Indexed8;
    } else if (h->colorType == PNG_COLOR_TYPE_GRAY && !h->hasTrns) {
        png_set_expand_gray_1_2_4_to_8(png);
        h->format = QImage::Format_Grayscale8;
    } else {
        // Example: grey with alpha (type 4) has the alpha bit in its colour type and becomes
        // ARGB32, as does an RGB file with tRNS.
        const bool alpha = (h->colorType & PNG_COLOR_MASK_ALPHA) || h->hasTrns;
        png_set_expand(png); // low grey depths to 8 bits, tRNS to an alpha channel
        png_set_gray_to_rgb(png);
        // QRgb in memory: B, G, R, A on little-endian machines, A, R, G, B on big-endian ones.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
        if (alpha)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
        h->format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    // Each Adam7 pass writes only its own pixels into the full-size rows, so after the last pass
    // every row is complete; libpng expects height row calls per pass.
    png_set_interlace_handling(png);
    // Brings info up to date with the transformations chosen above.
    png_read_update_info(png, info);
    return true;
}

struct RowProgress {
    IOContext *context;
    // rowsDone counts row calls across all passes, so it is compared with height times passes.
    long long rowsDone; // rows of all passes decoded
    bool aborted;
};

// Decodes every pass into rows; false on an error (rowsDone tells how far it came) or abort.
bool readRows(png_structp png, png_infop endInfo, png_bytepp rows, png_uint_32 height, int passes, RowProgress *p)
{
    // Non-zero only when onError jumps back here; rowsDone then holds the rows finished before the
    // failure.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const long long total = (long long)height * passes;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, rows[y], nullptr);
            ++p->rowsDone;
            if (!p->context->progress(p->rowsDone, total)) {
                p->aborted = true;
                return false;
            }
        }
    }
    // Chunks after the image data go into endInfo, which read() also reads metadata from.
    png_read_end(png, endInfo);
    return true;
}

void readMetadata(png_structp png, png_infop info, IOParams &params)
{
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // Only resolutions in pixels per metre are converted; a unitless pHYs gives only an aspect
    // ratio and is ignored.
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        params.DpiX = DpiFromPelsPerMeter(resX);
        params.DpiY = DpiFromPelsPerMeter(resY);
    }
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif && exifSize > 0)
        params.Exif = QByteArray(reinterpret_cast<const char *>(exif), qsizetype(exifSize));
    png_textp texts = nullptr;
    int textCount = 0;
    png_get_text(png, info, &texts, &textCount);
    for (int i = 0; i < textCount; ++i) {
        if (std::strcmp(texts[i].key, kXmpKeyword) == 0 && texts[i].text) {
            // A compression above 0 marks an iTXt chunk, whose length is in itxt_length; tEXt and
            // zTXt use text_length. A later matching chunk overwrites an earlier one.
            const std::size_t length = texts[i].compression > 0 ? texts[i].itxt_length : texts[i].text_length;
            params.Xmp = QByteArray(texts[i].text, qsizetype(length));
        }
    }
}

QList<QRgb> paletteOf(png_structp png, png_infop info)
{
    png_colorp colors = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colors, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    QList<QRgb> table;
    // tRNS may be shorter than the palette; entries past it stay opaque.
    for (int i = 0; i < count; ++i)
        table.append(qRgba(colors[i].red, colors[i].green, colors[i].blue, i < alphaCount ? alphas[i] : 255));
    return table;
}

// Owns libpng's read structures.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    // Declared in read(), outside every setjmp, so the structures are destroyed on every return,
    // including after a longjmp has sent a helper back with false.
    ~ReadStructs() { png_destroy_read_struct(&png, &info, &endInfo); }
};

// What the writer stores, chosen from the bitmap.
struct PngLayout {
    // The defaults, 8-bit RGB, hold for every bitmap format the switch in write() does not match.
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    QList<QRgb> palette;
};

struct SinkTarget {
    ByteSink *sink;
};

void writeToSink(png_structp png, png_bytep data, png_size_t length)
{
    auto *target = static_cast<SinkTarget *>(png_get_io_ptr(png));
    // A failed write raises a libpng error, which jumps back to writeImage and surfaces as "PNG
    // write error: Cannot write the file".
    if (!target->sink->write(data, length))
        png_error(png, "Cannot write the file");
}

// Nothing is buffered here; each block goes straight to the sink.
void flushSink(png_structp) {}

// Plain pointers and values only, so writeImage holds nothing with a destructor across its setjmp.
struct WriteJob {
    const PngLayout *layout;
    const IOParams *params;
    const QImage *bitmap;
    png_bytepp rows;
    const png_color *palette;
    const png_byte *alphas;
    int alphaCount;
    const QByteArray *exif;
    IOContext *context;
    bool aborted;
};

bool writeImage(png_structp png, png_infop info, WriteJob *job)
{
    // Non-zero only when onError jumps back here, after a libpng error or a failed sink write.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const IOParams &params = *job->params;
    const int width = job->bitmap->width(), height = job->bitmap->height();
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), job->layout->bitDepth, job->layout->colorType,
                 params.Png.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, std::clamp(params.Png.Compression, 0, 9));
    // 0 selects no filter, 1 selects Sub, and any other value selects Paeth.
    const int filter = params.Png.Filter == 0 ? PNG_FILTER_NONE : params.Png.Filter == 1 ? PNG_FILTER_SUB : PNG_FILTER_PAETH;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    if (job->layout->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, job->palette, int(job->layout->palette.size()));
        // alphaCount is 0 when every palette entry is opaque, and then no tRNS chunk is written.
        if (job->alphaCount > 0)
            png_set_tRNS(png, info, job->alphas, job->alphaCount, nullptr);
    }
    if (params.DpiX > 0 && params.DpiY > 0)
        png_set_pHYs(png, info, PelsPerMeterFromDpi(params.DpiX), PelsPerMeterFromDpi(params.DpiY), PNG_RESOLUTION_METER);
    if (!job->exif->isEmpty())
        png_set_eXIf_1(png, info, png_uint_32(job->exif->size()),
                       reinterpret_cast<png_bytep>(const_cast<char *>(job->exif->constData())));
    png_write_info(png, info);
    if (job->layout->colorType == PNG_COLOR_TYPE_RGB || job->layout->colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // RGB32 rows are B, G, R, X in memory here: bgr restores RGB order and the filler setting
        // strips the fourth byte. ARGB32 rows, B, G, R, A, only need the swap.
        png_set_bgr(png);
        if (job->layout->colorType == PNG_COLOR_TYPE_RGB)
            png_set_filler(png, 0, PNG_FILLER_AFTER); // drop the unused fourth byte of RGB32
#else
        // On big-endian machines rows are X, R, G, B or A, R, G, B: the filler setting strips the
        // leading byte, and the alpha swap moves A to the end.
        if (job->layout->colorType == PNG_COLOR_TYPE_RGB)
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        else
            png_set_swap_alpha(png);
#endif
    }
    if (job->layout->bitDepth < 8 && job->layout->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_packing(png); // rows hold one index per byte
    // 7 passes for Adam7, otherwise 1; every full row is handed over once per pass, and libpng
    // picks out that pass's pixels.
    const int passes = png_set_interlace_handling(png);
    const long long total = (long long)height * passes;
    long long done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_write_row(png, job->rows[y]);
            if (!job->context->progress(++done, total)) {
                job->aborted = true;
                return false;
            }
        }
    }
    png_write_end(png, info);
    return true;
}

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

bool isPng(QByteArrayView head, QByteArrayView)
{
    // The eight-byte PNG signature.
    return HasBytesAt(head, 0, "\x89PNG\r\n\x1A\n", 8);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Png, 8, 0, isPng}};
constexpr const char *kScanned[] = {"png"};
constexpr const char *kWritten[] = {"png"};

class PngCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }
    bool canWrite() const override { return true; }

    IOResult read(const QByteArray &data, const ReadOptions &, WorkImage &image, IOContext &context) const override
    {
        // The signature is checked again here, so read() refuses other data even when it is called
        // directly.
        if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) != 0)
            return IOResult::cannotOpen(QStringLiteral("Not a PNG file"));
        PngError error;
        MemorySource source{reinterpret_cast<const png_byte *>(data.constData()), std::size_t(data.size()), 0, &error};
        ReadStructs s;
        // The error pointer gives onError and onWarning access to error.
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
        if (!s.png || !(s.info = png_create_info_struct(s.png)) || !(s.endInfo = png_create_info_struct(s.png)))
            return IOResult::failed(QStringLiteral("Not enough memory"));
        png_set_read_fn(s.png, &source, readFromMemory);

        PngHeader h;
        if (!readHeader(s.png, s.info, &h))
            return IOResult::failed(QStringLiteral("Corrupt PNG header: %1").arg(QLatin1String(error.message)));
        // The pixel budget is checked before anything is allocated.
        if (const IOResult budget = CheckPixelBudget(h.width, h.height); !budget.ok())
            return budget;
        // The inflated image data: each row at the file's depth after its filter byte.
        const qint64 rowBytes = (qint64(h.width) * h.bitDepth * h.channels + 7) / 8;
        // The inflated size and the file size go to CheckDataCanHold with the deflate limit,
        // before the bitmap is allocated.
        if (const IOResult bound = CheckDataCanHold(h.width, h.height, (1 + rowBytes) * h.height, data.size(),
                                                    kDeflateExpansion);
            !bound.ok())
            return bound;

        QImage bitmap(int(h.width), int(h.height), h.format);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Not enough memory"));
        // Rows that libpng never reaches, as in a truncated file, stay at 0, index 0 for palettes.
        bitmap.fill(0);
        if (h.format == QImage::Format_Indexed8)
            bitmap.setColorTable(PaddedColorTable(paletteOf(s.png, s.info), 1 << std::min(h.bitDepth, 8)));
        // The rows point into the bitmap, so libpng decodes straight into it; the vector lives
        // here, outside readRows' setjmp.
        std::vector<png_bytep> rows(h.height);
        for (png_uint_32 y = 0; y < h.height; ++y)
            rows[y] = bitmap.scanLine(int(y));

        const int passes = h.interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
        RowProgress progress{&context, 0, false};
        QString warning;
        if (!readRows(s.png, s.endInfo, rows.data(), h.height, passes, &progress)) {
            if (progress.aborted)
                return IOResult::aborted();
            // A file cut off after some rows keeps them; damaged data is refused.
            if (!error.ranOut || progress.rowsDone == 0)
                return IOResult::failed(QStringLiteral("Corrupt PNG data: %1").arg(QLatin1String(error.message)));
            // Example: a 100-row non-interlaced file gets the first message only when all 100 rows
            // were decoded before the data ran out; stopping at row 40 gets the second message.
            warning = progress.rowsDone == (long long)h.height * passes
                          ? QStringLiteral("The PNG file is cut off after its image data")
                          : QStringLiteral("The PNG data is cut off; the missing rows are left blank");
        }

        image.Bitmap = bitmap;
        IOParams &p = image.Params;
        p.FileType = ImageFileType::Png;
        p.OriginalWidth = int(h.width);
        p.OriginalHeight = int(h.height);
        // These report the file's depth and channels, not those of the decoded bitmap.
        p.BitsPerSample = h.bitDepth;
        p.SamplesPerPixel = h.channels;
        p.ImageCount = 1;
        readMetadata(s.png, s.info, p);
        // endInfo is read second, so metadata after the image data overrides the same fields read
        // from before it.
        readMetadata(s.png, s.endInfo, p);
        // A truncation warning takes precedence over libpng's first warning.
        if (warning.isEmpty() && error.warning[0])
            warning = QStringLiteral("Damaged PNG data was skipped: %1").arg(QLatin1String(error.warning));
        return warning.isEmpty() ? IOResult::success() : IOResult::salvaged(warning);
    }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        QImage bitmap = CanonicalBitmap(image.Bitmap);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("No image to write"));
        PngLayout layout;
        switch (bitmap.format()) {
        case QImage::Format_Mono:
            layout.colorType = PNG_COLOR_TYPE_PALETTE;
            layout.bitDepth = 1;
            // After the conversion the rows hold one index per byte; bitDepth 1 makes writeImage
            // pack them back into bits, with the palette padded to two entries.
            bitmap = bitmap.convertToFormat(QImage::Format_Indexed8); // keeps the indices
            layout.palette = PaddedColorTable(bitmap.colorTable(), 2);
            break;
        case QImage::Format_Indexed8:
            layout.colorType = PNG_COLOR_TYPE_PALETTE;
            // Only the first 256 colours are kept; an empty table becomes one padded entry, so the
            // PLTE chunk is never empty.
            layout.palette = bitmap.colorTable().mid(0, 256);
            if (layout.palette.isEmpty())
                layout.palette = PaddedColorTable({}, 1);
            // 4 bits are chosen only when the source was 4-bit and the palette still fits 16
            // entries; otherwise 8.
            layout.bitDepth = image.Params.BitsPerSample == 4 && layout.palette.size() <= 16 ? 4 : 8;
            break;
        case QImage::Format_Grayscale8: layout.colorType = PNG_COLOR_TYPE_GRAY; break;
        case QImage::Format_ARGB32: layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
        default: break;
        }
        if (layout.colorType == PNG_COLOR_TYPE_PALETTE)
            bitmap = clampIndices(bitmap, int(layout.palette.size()));

        std::vector<png_color> palette;
        std::vector<png_byte> alphas;
        for (QRgb c : layout.palette) {
            palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            alphas.push_back(png_byte(qAlpha(c)));
        }
        // tRNS holds alpha up to the last entry that is not opaque.
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
        std::vector<png_bytep> rows(std::size_t(bitmap.height()));
        for (int y = 0; y < bitmap.height(); ++y)
            rows[std::size_t(y)] = const_cast<png_bytep>(bitmap.constScanLine(y));
        // Exif is rebuilt for the bitmap being saved only when the source had Exif; otherwise none
        // is written.
        const QByteArray exif = image.Params.Exif.isEmpty()
                                    ? QByteArray()
                                    : ExifForSavedImage(image.Params.Exif, bitmap, image.Params.UpdateExifThumbnail);

        PngError error;
        WriteStructs s;
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
        if (!s.png || !(s.info = png_create_info_struct(s.png)))
            return IOResult::failed(QStringLiteral("Not enough memory"));
        SinkTarget target{&sink};
        png_set_write_fn(s.png, &target, writeToSink, flushSink);
        // The job points at locals of write(), all of which outlive the writeImage call.
        WriteJob job{&layout, &image.Params, &bitmap, rows.data(), palette.data(), alphas.data(), int(alphas.size()),
                     &exif, &context, false};
        if (!writeImage(s.png, s.info, &job))
            return job.aborted ? IOResult::aborted()
                               : IOResult::failed(QStringLiteral("PNG write error: %1").arg(QLatin1String(error.message)));
        return IOResult::success();
    }

private:
    // libpng refuses indices past the palette; a bitmap may hold them when its table is short.
    static QImage clampIndices(const QImage &indexed, int colors)
    {
        // indexed is read and out is written; out's first scanLine() call detaches it, so a bitmap
        // with no stray index comes back without its pixels being copied. Example: with 4 colours,
        // index 7 becomes 3.
        QImage out = indexed;
        for (int y = 0; y < out.height(); ++y) {
            const quint8 *src = indexed.constScanLine(y);
            for (int x = 0; x < out.width(); ++x)
                if (src[x] >= colors)
                    out.scanLine(y)[x] = quint8(colors - 1);
        }
        return out;
    }
};

} // namespace

const ImageCodec &PngCodec()
{
    // Built on the first call and shared by every later one.
    static const PngCodecImpl codec;
    return codec;
}
