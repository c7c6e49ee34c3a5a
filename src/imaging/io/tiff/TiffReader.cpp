#include "imaging/io/tiff/TiffReader.h"

#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/metadata/Exif.h"
#include "imaging/io/tiff/TiffHandle.h"
#include "imaging/io/tiff/TiffMetadata.h"

#include <QFloat16>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What a page's fields say about its pixels.
struct PageLayout {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    uint16_t extraSamples = 0;
    const uint16_t *extraTypes = nullptr;
    bool tiled = false;

    bool grey() const { return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE; }
    bool palette() const { return photometric == PHOTOMETRIC_PALETTE; }
    bool hasAlpha() const
    {
        for (uint16_t i = 0; i < extraSamples; ++i)
            if (extraTypes && (extraTypes[i] == EXTRASAMPLE_ASSOCALPHA || extraTypes[i] == EXTRASAMPLE_UNASSALPHA))
                return true;
        return false;
    }
};

PageLayout pageLayout(TIFF *tiff)
{
    PageLayout page;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &page.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &page.orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &page.extraSamples, &page.extraTypes);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric))
        page.photometric = page.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    page.tiled = TIFFIsTiled(tiff);
    return page;
}

// The rows libtiff decodes at once: a strip or a row of tiles.
uint32_t rowsPerChunk(TIFF *tiff, const PageLayout &page)
{
    uint32_t rows = 0;
    if (page.tiled)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    return std::clamp<uint32_t>(rows, 1, page.height);
}

// Decoding that reports the damage it met: errors libtiff reported and chunks that failed.
struct DecodeOutcome {
    bool aborted = false;
    int chunks = 0;
    int damagedChunks = 0;
};

IOResult finishDecode(const DecodeOutcome &outcome, const TiffHandle &handle)
{
    if (outcome.aborted)
        return IOResult::aborted();
    if (outcome.damagedChunks == outcome.chunks)
        return IOResult::failed(handle.firstError(QStringLiteral("The TIFF image data cannot be decoded")));
    if (outcome.damagedChunks > 0)
        return IOResult::salvaged(QStringLiteral("Damaged TIFF image data; the undecodable part is left white (%1)")
                                      .arg(handle.firstError(QStringLiteral("read error"))));
    return IOResult::success();
}

// Any page libtiff's RGBA interface understands (every photometric, compression and depth it
// knows, including old JPEG, YCbCr, CMYK, LogLuv and 16-bit samples), decoded one chunk of rows
// at a time straight into the bitmap. libtiff delivers associated alpha, so the bitmap is
// premultiplied until the end.
IOResult decodeRgba(TIFF *tiff, const TiffHandle &handle, const PageLayout &page, QImage &bitmap, IOContext &context)
{
    char message[1024] = {};
    TIFFRGBAImage rgba;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&rgba, tiff, 0, message))
        return IOResult::cannotOpen(QStringLiteral("Unsupported TIFF page: %1").arg(QString::fromLocal8Bit(message)));
    // Rows in stored order; the Orientation tag is applied afterwards for all paths alike.
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    rgba.orientation = ORIENTATION_TOPLEFT;
    const bool alpha = page.hasAlpha();
    bitmap = QImage(int(page.width), int(page.height), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (bitmap.isNull()) {
        TIFFRGBAImageEnd(&rgba);
        return IOResult::failed(QStringLiteral("Not enough memory for the image"));
    }
    bitmap.fill(0xffffffff);
    const uint32_t chunk = rowsPerChunk(tiff, page);
    DecodeOutcome outcome;
    for (uint32_t row = 0; row < page.height; row += chunk) {
        if (!context.progress(row, page.height)) {
            outcome.aborted = true;
            break;
        }
        const uint32_t rows = std::min(chunk, page.height - row);
        auto *target = reinterpret_cast<uint32_t *>(bitmap.scanLine(int(row)));
        const int errorsBefore = handle.errorCount();
        rgba.row_offset = int(row);
        rgba.col_offset = 0;
        const bool ok = TIFFRGBAImageGet(&rgba, target, page.width, rows) != 0;
        ++outcome.chunks;
        if (!ok || handle.errorCount() != errorsBefore)
            ++outcome.damagedChunks;
        // libtiff packs A B G R from the high byte; QImage wants A R G B.
        for (uint32_t i = 0, n = rows * page.width; i < n; ++i) {
            const uint32_t p = target[i];
            target[i] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
        }
    }
    TIFFRGBAImageEnd(&rgba);
    if (alpha)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    return finishDecode(outcome, handle);
}

// Whether libtiff's RGBA interface has a conversion for the page: TIFFRGBAImageOK accepts some
// layouts (16-bit CMYK) that TIFFRGBAImageBegin then finds no routine for.
bool rgbaConverts(TIFF *tiff, char (&reason)[1024])
{
    TIFFRGBAImage rgba;
    if (!TIFFRGBAImageOK(tiff, reason) || !TIFFRGBAImageBegin(&rgba, tiff, 0, reason))
        return false;
    const bool converts = rgba.put.any != nullptr;
    TIFFRGBAImageEnd(&rgba);
    return converts;
}

// One-sample pages of unsigned samples (bilevel, grey of any depth, palette), read row by row
// so that they keep their 1 bit, grey or palette form.
bool canDecodeDirectly(const PageLayout &page)
{
    const bool depthOk = page.palette() ? page.bitsPerSample <= 8 : page.bitsPerSample <= 32;
    const bool integer = page.sampleFormat == SAMPLEFORMAT_UINT || page.sampleFormat == SAMPLEFORMAT_VOID
        || (page.sampleFormat == SAMPLEFORMAT_INT && page.grey());
    return !page.tiled && page.samplesPerPixel == 1 && (page.grey() || page.palette()) && depthOk && integer;
}

// Row-by-row reading shared by the direct paths: calls convert(row buffer, y) for each row.
template<typename Convert>
IOResult decodeRows(TIFF *tiff, const TiffHandle &handle, const PageLayout &page, IOContext &context, Convert convert)
{
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    if (lineSize <= 0)
        return IOResult::failed(handle.firstError(QStringLiteral("Bad TIFF row size")));
    std::vector<uint8_t> line(std::size_t(lineSize), 0);
    DecodeOutcome outcome;
    for (uint32_t y = 0; y < page.height; ++y) {
        if (!context.progress(y, page.height)) {
            outcome.aborted = true;
            break;
        }
        ++outcome.chunks;
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) {
            ++outcome.damagedChunks;
            // A damaged strip makes later rows of it unreadable too; keep trying the next ones.
            continue;
        }
        convert(line.data(), int(y));
    }
    return finishDecode(outcome, handle);
}

// Sample x of a row of samples packed most significant bit first (libtiff has already put
// 16, 24 and 32-bit samples into host order).
uint32_t rawSample(const uint8_t *line, uint32_t x, int bits)
{
    switch (bits) {
    case 8: return line[x];
    case 16: return reinterpret_cast<const uint16_t *>(line)[x];
    case 24: { uint32_t v = 0; std::memcpy(&v, line + 3 * x, 3); return v; }
    case 32: return reinterpret_cast<const uint32_t *>(line)[x];
    default: break;
    }
    uint32_t value = 0;
    const uint64_t first = uint64_t(x) * uint64_t(bits);
    for (int i = 0; i < bits; ++i) {
        const uint64_t bit = first + uint64_t(i);
        value = (value << 1) | ((line[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

// The sample scaled to 0..255, rounding like ImageMagick does. Signed samples are moved up by
// half the range first, so that the most negative value is black.
uint8_t sample8(const uint8_t *line, uint32_t x, int bits, bool isSigned)
{
    const uint64_t maxValue = (uint64_t(1) << bits) - 1;
    uint64_t value = rawSample(line, x, bits);
    if (isSigned)
        value ^= uint64_t(1) << (bits - 1);
    return uint8_t((value * 255 + maxValue / 2) / maxValue);
}

IOResult decodeDirect(TIFF *tiff, const TiffHandle &handle, const PageLayout &page, QImage &bitmap, IOContext &context)
{
    const int bits = page.bitsPerSample;
    const bool whiteIsZero = page.photometric == PHOTOMETRIC_MINISWHITE;
    if (page.palette()) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
            return IOResult::failed(QStringLiteral("TIFF palette image without a colour map"));
        QList<QRgb> table;
        // Some writers store 8-bit colour maps; libtiff's own heuristic is not exposed, so check.
        const int entries = 1 << bits;
        bool eightBit = true;
        for (int i = 0; i < entries; ++i)
            eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
        for (int i = 0; i < entries; ++i)
            table.append(eightBit ? qRgb(red[i], green[i], blue[i]) : qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8));
        bitmap = QImage(int(page.width), int(page.height), QImage::Format_Indexed8);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Not enough memory for the image"));
        bitmap.setColorTable(table);
        bitmap.fill(0);
        return decodeRows(tiff, handle, page, context, [&](const uint8_t *line, int y) {
            uchar *out = bitmap.scanLine(y);
            for (uint32_t x = 0; x < page.width; ++x)
                out[x] = uchar(rawSample(line, x, bits));
        });
    }
    if (bits == 1) {
        bitmap = QImage(int(page.width), int(page.height), QImage::Format_Mono);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Not enough memory for the image"));
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        bitmap.setColorTable(whiteIsZero ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
        bitmap.fill(whiteIsZero ? 0 : 1);
        const int bytes = int((page.width + 7) / 8);
        return decodeRows(tiff, handle, page, context,
                          [&](const uint8_t *line, int y) { std::memcpy(bitmap.scanLine(y), line, std::size_t(bytes)); });
    }
    bitmap = QImage(int(page.width), int(page.height), QImage::Format_Grayscale8);
    if (bitmap.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory for the image"));
    bitmap.fill(255);
    const bool isSigned = page.sampleFormat == SAMPLEFORMAT_INT;
    return decodeRows(tiff, handle, page, context, [&](const uint8_t *line, int y) {
        uchar *out = bitmap.scanLine(y);
        for (uint32_t x = 0; x < page.width; ++x) {
            const uint8_t v = sample8(line, x, bits, isSigned);
            out[x] = uchar(whiteIsZero ? 255 - v : v);
        }
    });
}

double floatSample(const uint8_t *line, uint32_t index, int bits)
{
    if (bits == 16) {
        qfloat16 h;
        std::memcpy(&h, line + index * 2, 2);
        return double(float(h));
    }
    if (bits == 32) {
        float f;
        std::memcpy(&f, line + index * 4, 4);
        return f;
    }
    double d;
    std::memcpy(&d, line + index * 8, 8);
    return d;
}

// Pages the RGBA interface does not convert, read sample by sample: floating-point samples
// (16, 32 or 64-bit, 0..1 is black to white), integer samples of any depth up to 32 bits, in
// grey, RGB, CMY or CMYK, contiguous or in separate planes, with or without alpha.
bool canDecodeSamples(const PageLayout &page)
{
    const bool real = page.sampleFormat == SAMPLEFORMAT_IEEEFP;
    const bool depthOk = real ? (page.bitsPerSample == 16 || page.bitsPerSample == 32 || page.bitsPerSample == 64)
                              : page.bitsPerSample <= 32;
    const int colours = page.samplesPerPixel - page.extraSamples;
    const bool coloursOk = (page.grey() && colours == 1) || (page.photometric == PHOTOMETRIC_RGB && colours == 3)
        || (page.photometric == PHOTOMETRIC_SEPARATED && (colours == 3 || colours == 4));
    return !page.tiled && depthOk && coloursOk;
}

IOResult decodeSamples(TIFF *tiff, const TiffHandle &handle, const PageLayout &page, QImage &bitmap, IOContext &context)
{
    const int bits = page.bitsPerSample;
    const int colours = page.samplesPerPixel - page.extraSamples;
    const bool planar = page.planar == PLANARCONFIG_SEPARATE && page.samplesPerPixel > 1;
    const bool real = page.sampleFormat == SAMPLEFORMAT_IEEEFP;
    const bool isSigned = page.sampleFormat == SAMPLEFORMAT_INT;
    const bool alpha = page.hasAlpha();
    const bool grey = colours == 1 && !alpha;
    bitmap = QImage(int(page.width), int(page.height),
                    grey ? QImage::Format_Grayscale8 : alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (bitmap.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory for the image"));
    bitmap.fill(Qt::white);
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    if (lineSize <= 0)
        return IOResult::failed(handle.firstError(QStringLiteral("Bad TIFF row size")));
    const int planes = planar ? page.samplesPerPixel : 1;
    std::vector<std::vector<uint8_t>> lines(std::size_t(planes), std::vector<uint8_t>(std::size_t(lineSize), 0));
    const uint64_t maxValue = real ? 1 : (uint64_t(1) << bits) - 1;
    // Sample s of pixel x as 0..1.
    auto value = [&](uint32_t x, int s) {
        const uint8_t *line = lines[std::size_t(planar ? s : 0)].data();
        const uint32_t index = planar ? x : x * page.samplesPerPixel + uint32_t(s);
        if (real) {
            // NaN (and infinities) in float samples read as the nearest end of 0..1, NaN as 0.
            const double f = floatSample(line, index, bits);
            return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
        }
        uint64_t v = rawSample(line, index, bits);
        if (isSigned)
            v ^= uint64_t(1) << (bits - 1);
        return double(v) / double(maxValue);
    };
    auto to8 = [](double v) { return int(v * 255.0 + 0.5); };
    DecodeOutcome outcome;
    for (uint32_t y = 0; y < page.height; ++y) {
        if (!context.progress(y, page.height)) {
            outcome.aborted = true;
            break;
        }
        ++outcome.chunks;
        bool ok = true;
        for (int plane = 0; plane < planes; ++plane)
            ok = TIFFReadScanline(tiff, lines[std::size_t(plane)].data(), y, uint16_t(plane)) >= 0 && ok;
        if (!ok) {
            ++outcome.damagedChunks;
            continue;
        }
        uchar *out = bitmap.scanLine(int(y));
        auto *pixels = reinterpret_cast<QRgb *>(out);
        for (uint32_t x = 0; x < page.width; ++x) {
            double r, g, b;
            if (colours == 1) {
                r = g = b = page.photometric == PHOTOMETRIC_MINISWHITE ? 1.0 - value(x, 0) : value(x, 0);
            } else if (page.photometric == PHOTOMETRIC_SEPARATED) {
                // Inks subtract from white; black ink darkens all three.
                const double k = colours == 4 ? 1.0 - value(x, 3) : 1.0;
                r = (1.0 - value(x, 0)) * k;
                g = (1.0 - value(x, 1)) * k;
                b = (1.0 - value(x, 2)) * k;
            } else {
                r = value(x, 0);
                g = value(x, 1);
                b = value(x, 2);
            }
            if (grey)
                out[x] = uchar(to8(r));
            else
                pixels[x] = qRgba(to8(r), to8(g), to8(b), alpha ? to8(value(x, colours)) : 255);
        }
    }
    return finishDecode(outcome, handle);
}

void readResolution(TIFF *tiff, IOParams &params)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER)
        return; // no absolute unit: an aspect ratio only
    const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && x > 0)
        params.DpiX = x * perInch;
    if (TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && y > 0)
        params.DpiY = y * perInch;
}

// The most a page's stored bytes can grow into when decoded, for the codings whose worst case
// is known and cheap to state; 0 for the others.
qint64 maxExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return kUncompressedExpansion;
    case COMPRESSION_PACKBITS: return 64;   // a two-byte run of 128 bytes
    case COMPRESSION_LZW: return 4096;      // a code of at least 9 bits gives at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;  // deflate's ceiling: 258 bytes for two bits
    default: return 0;
    }
}

// A page whose strips or tiles claim more decoded bytes than the whole file could hold under
// its coding is refused before the bitmap is allocated.
IOResult checkDataCanHold(TIFF *tiff, const PageLayout &page, qint64 fileSize)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const qint64 expansion = maxExpansion(compression);
    if (expansion == 0)
        return IOResult::success();
    const qint64 rowBytes = (qint64(page.width) * page.bitsPerSample * page.samplesPerPixel + 7) / 8;
    return CheckDataCanHold(page.width, page.height, rowBytes * page.height, fileSize, expansion);
}

} // namespace

TiffPages::TiffPages(QByteArray data) : data_(std::move(data)), handle_(TiffHandle::openForReading(data_)) {}

IOResult TiffPages::count(int &count)
{
    if (count_ < 0) {
        if (!handle_.tiff()) {
            count = 0;
            return IOResult::cannotOpen(handle_.firstError(QStringLiteral("Not a readable TIFF file")));
        }
        // libtiff stops at a directory chain that loops back on itself.
        count_ = int(TIFFNumberOfDirectories(handle_.tiff()));
    }
    count = count_;
    return count > 0 ? IOResult::success() : IOResult::cannotOpen(QStringLiteral("TIFF file without images"));
}

IOResult TiffPages::moveTo(int index)
{
    TIFF *tiff = handle_.tiff();
    // The handle opens on the first page; a page not yet read is where it stands.
    if (index == current_ && !currentRead_)
        return IOResult::success();
    // Messages name the page being read, not one read before it.
    handle_.clearMessages();
    currentRead_ = false;
    if (index > current_ && current_ >= 0) {
        // The next directory is found from the one the handle is on, not by a walk from the first.
        for (; current_ < index; ++current_) {
            if (!TIFFReadDirectory(tiff)) {
                current_ = -1;
                return IOResult::cannotOpen(handle_.firstError(QStringLiteral("Unreadable TIFF directory")));
            }
        }
        return IOResult::success();
    }
    if (!TIFFSetDirectory(tiff, tdir_t(index))) {
        current_ = -1;
        return IOResult::cannotOpen(handle_.firstError(QStringLiteral("Unreadable TIFF directory")));
    }
    current_ = index;
    return IOResult::success();
}

IOResult TiffPages::read(const ReadOptions &options, WorkImage &image, IOContext &context)
{
    if (!handle_.tiff())
        return IOResult::cannotOpen(handle_.firstError(QStringLiteral("Not a readable TIFF file")));
    int pages = 0;
    (void)count(pages); // a file without a directory has no page to give
    if (options.ImageIndex < 0 || options.ImageIndex >= pages)
        return IOResult::cannotOpen(QStringLiteral("The TIFF file has no page %1").arg(options.ImageIndex + 1));
    if (IOResult moved = moveTo(options.ImageIndex); !moved.ok())
        return moved;
    currentRead_ = true;
    TIFF *tiff = handle_.tiff();
    const TiffHandle &handle = handle_;

    const PageLayout page = pageLayout(tiff);
    if (page.width == 0 || page.height == 0)
        return IOResult::cannotOpen(QStringLiteral("TIFF page without a size"));
    if (IOResult budget = CheckPixelBudget(page.width, page.height); !budget.ok())
        return budget;
    if (page.bitsPerSample == 0 || page.bitsPerSample > (page.sampleFormat == SAMPLEFORMAT_IEEEFP ? 64 : 32))
        return IOResult::cannotOpen(QStringLiteral("TIFF samples of %1 bits cannot be read").arg(page.bitsPerSample));
    if (IOResult bound = checkDataCanHold(tiff, page, data_.size()); !bound.ok())
        return bound;

    // The narrowest path that keeps the page's form: bilevel, grey and palette pages directly;
    // what libtiff's RGBA interface converts through it; the remaining sample layouts one by one.
    QImage bitmap;
    IOResult result;
    char reason[1024] = {};
    if (page.sampleFormat != SAMPLEFORMAT_IEEEFP && canDecodeDirectly(page))
        result = decodeDirect(tiff, handle, page, bitmap, context);
    else if (page.sampleFormat != SAMPLEFORMAT_IEEEFP && rgbaConverts(tiff, reason))
        result = decodeRgba(tiff, handle, page, bitmap, context);
    else if (canDecodeSamples(page))
        result = decodeSamples(tiff, handle, page, bitmap, context);
    else
        result = IOResult::cannotOpen(QStringLiteral("Unsupported TIFF page: %1")
                                          .arg(reason[0] ? QString::fromLocal8Bit(reason)
                                                         : QStringLiteral("this sample layout cannot be read")));
    if (!result.ok())
        return result;

    if (page.orientation > ORIENTATION_TOPLEFT && page.orientation <= ORIENTATION_LEFTBOT)
        bitmap = ApplyExifOrientation(bitmap, page.orientation);

    IOParams &params = image.Params;
    ResetLoadedInfo(params);
    params.FileType = ImageFileType::Tiff;
    params.OriginalWidth = bitmap.width();
    params.OriginalHeight = bitmap.height();
    params.BitsPerSample = page.bitsPerSample;
    params.SamplesPerPixel = page.samplesPerPixel;
    params.ImageCount = pages;
    readResolution(tiff, params);
    ReadTiffMetadata(tiff, data_, params);
    image.Bitmap = bitmap;
    if (!context.progress(100))
        return IOResult::aborted();
    return result;
}

IOResult CountTiffPages(const QByteArray &data, int &count)
{
    return TiffPages(data).count(count);
}

IOResult ReadTiffPage(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context)
{
    return TiffPages(data).read(options, image, context);
}
