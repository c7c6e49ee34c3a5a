/*
 * Reads a DIB header (core, OS/2 2.x, Windows 40 to 56 bytes, V4 or V5) into a DibInfo, decodes
 * the pixel data it describes, and supplies the pieces an encoder writes. ReadDibHeader has to run
 * first. It checks the depth and compression pair, weighs the size against the pixel budget, and
 * fills in the masks, the palette and PaletteEnd. Defects that can be tolerated go into
 * info.Problem instead of failing the read. DecodeDibPixels compares the claimed size with the
 * available data, decodes uncompressed or RLE pixels, and hands back at most one warning. For
 * writing, AppendInfoHeader, AppendPalette and AppendDibRows produce a 40-byte header, a BGR0
 * palette and bottom-up rows; the caller patches the sizes.
 */
#include "imaging/io/bmp/Dib.h"

#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/bmp/BitmapHelpers.h"
#include "imaging/io/bmp/LittleEndianBuffer.h"

#include <bit>
#include <climits>

namespace {

constexpr quint32 kCoreHeaderSize = 12;
constexpr quint32 kInfoHeaderSize = 40;
// Resolutions above this or below zero are ignored and reported as a problem, and the dpi fields
// keep their earlier values.
constexpr qint32 kMaxPelsPerMeter = 4000000; // 100000 dpi
// An RLE code of two bytes repeats one index up to 255 times. Ordinary encoders code every row and
// end it with an end-of-line code, so no file of theirs holds more than 255 pixels in two bytes.
// Delta and end-of-bitmap codes skip pixels for free: a stream that leaves most of a large picture
// blank with them is refused, like any claim its data cannot back.
constexpr qint64 kRlePixelsPerCode = 255;

// OS/2 2.x headers are 16 to 64 bytes; 40, 52 and 56 are Windows headers of the same range.
bool isOs2v2Header(quint32 size)
{
    // Sizes from 16 to 64 count as OS/2 except the three Windows sizes. A 64-byte header therefore
    // counts as OS/2, and its masks are never read.
    return size >= 16 && size <= 64 && size != 40 && size != 52 && size != 56;
}

bool validBitCount(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// One channel of a bit-field pixel: where the mask starts and how many bits it spans.
struct Channel {
    int shift = 0;
    int bits = 0;
    quint32 mask = 0;

    // A mask of 0 leaves bits at 0, so value() returns the fallback. Only the lowest contiguous
    // run of set bits is counted.
    explicit Channel(quint32 m) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::min(32 - shift, std::countr_one(m >> shift));
    }
    // The channel scaled to 0..255; fallback when the mask is empty.
    int value(quint32 pixel, int fallback) const
    {
        if (bits == 0)
            return fallback;
        const quint32 v = (pixel & mask) >> shift;
        // Channels of 8 bits or more keep their top 8 bits.
        if (bits >= 8)
            return int(v >> (bits - 8));
        const quint32 max = (1u << bits) - 1;
        // Narrow channels are scaled with rounding. For the 5-bit mask 0x7C00 (shift 10), a value
        // of 31 gives 255 and 16 gives (16*255+15)/31 = 132.
        return int(((v & max) * 255 + max / 2) / max);
    }
};

IOResult readMasks(ByteReader &r, DibInfo &info, int count)
{
    // Masks are stored in the order red, green, blue, alpha; a count of 3 leaves the alpha mask as
    // it was.
    for (int i = 0; i < count; ++i)
        info.Masks[i] = r.u32le();
    return r.failed() ? IOResult::failed(QStringLiteral("Bit-field masks cut off")) : IOResult::success();
}

void defaultMasks(DibInfo &info)
{
    // The default for 16 bits is 5-5-5 with no alpha. For 32 bits, alpha is included only when
    // AlphaInRgb32 is set.
    if (info.BitCount == 16)
        info.Masks = {0x7C00, 0x03E0, 0x001F, 0};
    else
        info.Masks = {0xFF0000, 0x00FF00, 0x0000FF, info.AlphaInRgb32 ? 0xFF000000u : 0u};
}

// Decodes uncompressed rows of 1 to 32 bits.
IOResult decodeRows(const DibInfo &info, const quint8 *data, qint64 size, QImage &image, QString &warning,
                    IOContext &context)
{
    const Channel red(info.Masks[0]), green(info.Masks[1]), blue(info.Masks[2]), alpha(info.Masks[3]);
    // 24-bit pixels never use masks. Alpha is used only when a depth with masks has a non-empty
    // alpha mask.
    const bool withAlpha = info.BitCount >= 16 && info.BitCount != 24 && alpha.bits > 0;
    // 2, 4 and 8-bit files are all decoded to one index byte per pixel.
    QImage::Format format = QImage::Format_Indexed8;
    if (info.BitCount == 1)
        format = QImage::Format_Mono;
    else if (info.BitCount > 8)
        format = withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    image = QImage(info.Width, info.Height, format);
    if (image.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory"));
    // Rows beyond the end of the data stay zero, which is palette index 0 or transparent or black.
    image.fill(0);
    if (info.BitCount <= 8)
        image.setColorTable(info.Palette);

    const qint64 stride = DibStride(info.Width, info.BitCount);
    // Only complete stored rows are decoded. If Height is 100 but the data holds only 60 strides,
    // rows 60 to 99 stay blank and a warning is set.
    const qint64 rows = std::min<qint64>(info.Height, size / stride);
    for (qint64 i = 0; i < rows; ++i) {
        const quint8 *src = data + i * stride;
        // Bottom-up files store the last image row first.
        quint8 *dst = image.scanLine(int(info.TopDown ? i : info.Height - 1 - i));
        if (info.BitCount == 1 || info.BitCount == 8) {
            // 1 and 8-bit rows share Qt's layout, with Mono being MSB first, so bytes are copied
            // directly, up to the shorter of the two row sizes.
            std::memcpy(dst, src, std::size_t(std::min<qint64>(image.bytesPerLine(), stride)));
        } else if (info.BitCount <= 8) {
            for (int x = 0; x < info.Width; ++x)
                dst[x] = quint8(PackedIndex(src, x, info.BitCount));
        } else {
            auto *out = reinterpret_cast<QRgb *>(dst);
            for (int x = 0; x < info.Width; ++x) {
                if (info.BitCount == 24) {
                    const quint8 *p = src + 3 * x;
                    out[x] = qRgb(p[2], p[1], p[0]);
                    continue;
                }
                // 16 and 32-bit pixels are read little-endian and then split using the channel
                // masks.
                const quint32 pixel = info.BitCount == 16 ? quint32(src[2 * x] | (src[2 * x + 1] << 8))
                                                          : quint32(src[4 * x]) | (quint32(src[4 * x + 1]) << 8) |
                                                                (quint32(src[4 * x + 2]) << 16) |
                                                                (quint32(src[4 * x + 3]) << 24);
                out[x] = qRgba(red.value(pixel, 0), green.value(pixel, 0), blue.value(pixel, 0),
                               withAlpha ? alpha.value(pixel, 255) : 255);
            }
        }
        // Progress is reported per stored row against the full height, even when the data ends
        // early.
        if (!context.progress(i + 1, info.Height))
            return IOResult::aborted();
    }
    if (rows < info.Height)
        warning = QStringLiteral("The pixel data is cut off; the missing rows are left blank");
    return IOResult::success();
}

// True when every pixel of an 8-bit indexed image names one of the file's colours.
bool indicesWithin(const QImage &indexed, int colors)
{
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            if (row[x] >= colors)
                return false;
    }
    return true;
}

// Decodes an RLE8 or RLE4 stream into one index byte per pixel.
IOResult decodeRle(const DibInfo &info, const quint8 *data, qint64 size, QImage &image, QString &warning,
                   IOContext &context)
{
    // RLE output is always Indexed8, including RLE4, which stores one nibble value per byte.
    image = QImage(info.Width, info.Height, QImage::Format_Indexed8);
    if (image.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory"));
    image.fill(0);
    image.setColorTable(info.Palette);
    const bool rle4 = info.Compression == dibRle4;
    ByteReader r(data, size);
    // x and y may move past the image through deltas and long runs; put ignores such pixels and
    // only records that it happened.
    qint64 x = 0, y = 0; // y counts stored rows, the first being the bottom one
    bool outside = false;
    // x advances even for pixels that are dropped, so an overlong run does not wrap onto the next
    // row.
    auto put = [&](int index) {
        if (x < info.Width && y < info.Height)
            image.scanLine(int(info.Height - 1 - y))[x] = quint8(index);
        else
            outside = true;
        ++x;
    };
    while (y < info.Height) {
        const quint8 count = r.u8();
        const quint8 value = r.u8();
        // A stream that ends mid-code stops decoding, and the warning below reports the cut.
        if (r.failed())
            break;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(rle4 ? (i & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
            if (!context.progress(y, info.Height))
                return IOResult::aborted();
        } else if (value == 1) { // end of bitmap
            // Rows that end-of-bitmap skips are left blank, which is legal.
            break;
        } else if (value == 2) { // delta
            x += r.u8();
            y += r.u8();
            // A delta may move past the image; the loop condition then ends decoding once y
            // reaches the height.
            outside |= x > info.Width || y > info.Height;
        } else { // absolute run, padded to 16 bits
            // For RLE4, value pixels take (value + 1) / 2 bytes; for example, 5 pixels take 3
            // bytes, padded to 4.
            const qint64 bytes = rle4 ? (value + 1) / 2 : value;
            const quint8 *run = r.peek(bytes);
            if (!run) {
                // Skipping past the end sets the reader's failure flag, which the cut-off warning
                // tests.
                r.skip(bytes); // marks the stream as cut off
                break;
            }
            for (int i = 0; i < value; ++i)
                put(rle4 ? (i & 1 ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
            // Absolute data is padded to an even byte count, so the next code starts on a 16-bit
            // boundary.
            r.skip(bytes + (bytes & 1));
        }
    }
    // A stream that reaches the last row without a final end-of-line or end-of-bitmap still counts
    // as complete.
    if (r.failed() || y < info.Height - 1)
        warning = QStringLiteral("The RLE data is cut off; the missing rows are left blank");
    else if (outside)
        warning = QStringLiteral("The RLE data runs outside the image");
    return IOResult::success();
}

} // namespace

IOResult ReadDibHeader(ByteReader &r, qint64 pixelOffset, DibInfo &info)
{
    const qint64 start = r.position();
    info.HeaderSize = r.u32le();
    const bool core = info.HeaderSize == kCoreHeaderSize;
    // Accepted sizes are 12 (core), 16 to 64, 108 (V4) and 124 (V5).
    if (!core && !(info.HeaderSize >= 16 && info.HeaderSize <= 64) && info.HeaderSize != 108 && info.HeaderSize != 124)
        return IOResult::cannotOpen(QStringLiteral("Unknown bitmap header size %1").arg(info.HeaderSize));
    qint64 width, height;
    int planes;
    quint32 colorsUsed = 0;
    if (core) {
        // The core header has a 16-bit unsigned width and a 16-bit signed height.
        width = r.u16le();
        height = qint16(r.u16le());
        planes = r.u16le();
        info.BitCount = r.u16le();
    } else {
        width = r.s32le();
        height = r.s32le();
        planes = r.u16le();
        info.BitCount = r.u16le();
        // Short OS/2 2.x headers stop partway through, so each field is read only if the header
        // reaches it; missing fields keep the DibInfo defaults.
        if (info.HeaderSize >= 20)
            info.Compression = r.u32le();
        if (info.HeaderSize >= 24)
            info.ImageSize = r.u32le();
        if (info.HeaderSize >= 32) {
            const qint32 x = r.s32le(), y = r.s32le();
            if (x < 0 || y < 0 || x > kMaxPelsPerMeter || y > kMaxPelsPerMeter)
                info.Problem = QStringLiteral("The resolution is invalid and was ignored");
            else {
                info.DpiX = DpiFromPelsPerMeter(x);
                info.DpiY = DpiFromPelsPerMeter(y);
            }
        }
        if (info.HeaderSize >= 36)
            colorsUsed = r.u32le();
    }
    // One failure check covers all the fixed fields read above.
    if (r.failed())
        return IOResult::cannotOpen(QStringLiteral("The bitmap header is cut off"));
    if (planes != 1)
        return IOResult::failed(QStringLiteral("Invalid plane count %1").arg(planes));
    // These compression values are refused only for OS/2 2.x sizes; Windows headers continue to
    // the compression switch.
    if (isOs2v2Header(info.HeaderSize) && (info.Compression == 3 || info.Compression == 4))
        return IOResult::cannotOpen(QStringLiteral("OS/2 Huffman and RLE24 bitmaps are not supported"));

    const bool embedded = info.Compression == dibJpeg || info.Compression == dibPng;
    // The bit count of an embedded JPEG or PNG is not checked, since that stream's own decoder
    // sets the depth.
    if (!embedded && !validBitCount(info.BitCount))
        return IOResult::failed(QStringLiteral("Invalid bit count %1").arg(info.BitCount));
    switch (info.Compression) {
    case dibRgb:
    case dibJpeg:
    case dibPng: break;
    case dibRle8:
        if (info.BitCount != 8)
            return IOResult::failed(QStringLiteral("RLE8 needs 8 bits per pixel"));
        break;
    case dibRle4:
        if (info.BitCount != 4)
            return IOResult::failed(QStringLiteral("RLE4 needs 4 bits per pixel"));
        break;
    case dibBitfields:
    case dibAlphaBitfields:
        if (info.BitCount != 16 && info.BitCount != 32)
            return IOResult::failed(QStringLiteral("Bit fields need 16 or 32 bits per pixel"));
        break;
    default: return IOResult::cannotOpen(QStringLiteral("Unknown bitmap compression %1").arg(info.Compression));
    }
    if (height == INT_MIN)
        return IOResult::cannotOpen(QStringLiteral("Invalid image height"));
    // A negative height marks a top-down file and is turned into a positive size.
    info.TopDown = height < 0;
    height = std::abs(height);
    if (info.TopDown && (info.Compression == dibRle8 || info.Compression == dibRle4))
        return IOResult::failed(QStringLiteral("RLE bitmaps cannot be stored top-down"));
    // The budget is checked before the int casts, so Width and Height never exceed kMaxImageSide.
    if (const IOResult budget = CheckPixelBudget(width, height); !budget.ok())
        return budget;
    info.Width = int(width);
    info.Height = int(height);

    // Masks sit in the larger headers, or follow a 40-byte header when the compression names them.
    defaultMasks(info);
    const bool bitfields = info.Compression == dibBitfields || info.Compression == dibAlphaBitfields;
    // The 52, 56, 108 and 124-byte headers keep their masks right after the 40-byte part: 52 has
    // three masks and the others have four.
    if (info.HeaderSize >= 52 && !isOs2v2Header(info.HeaderSize)) {
        r.seek(start + kInfoHeaderSize);
        // These are the defaults chosen above, restored when the compression does not use masks.
        const std::array<quint32, 4> defaults = info.Masks;
        if (const IOResult masks = readMasks(r, info, info.HeaderSize >= 56 ? 4 : 3); !masks.ok())
            return masks;
        if (!bitfields) // BI_RGB ignores the masks a V4/V5 header carries
            info.Masks = defaults;
        // The seek goes to the end of the declared header whatever was read, so the palette is
        // read from the right place.
        r.seek(start + info.HeaderSize);
    } else {
        r.seek(start + info.HeaderSize);
        // Masks after a 40-byte header are read after the seek, so the palette comes after them.
        if (bitfields && info.HeaderSize == kInfoHeaderSize) {
            if (const IOResult masks = readMasks(r, info, info.Compression == dibAlphaBitfields ? 4 : 3); !masks.ok())
                return masks;
        }
    }
    if (r.failed())
        return IOResult::failed(QStringLiteral("The bitmap header is cut off"));
    if (info.BitCount > 8) {
        // Empty or overlapping masks only set Problem; decoding goes on, and an empty channel
        // reads as 0.
        const quint32 colors = info.Masks[0] | info.Masks[1] | info.Masks[2];
        const bool overlap = (info.Masks[0] & info.Masks[1]) || (info.Masks[1] & info.Masks[2]) ||
                             (info.Masks[0] & info.Masks[2]) || (colors & info.Masks[3]);
        if (!info.Masks[0] || !info.Masks[1] || !info.Masks[2] || overlap)
            info.Problem = QStringLiteral("The colour masks are empty or overlap");
    }

    // The palette: as many entries as declared, but never past the pixels or the end of the data.
    const int entrySize = core ? 3 : 4;
    // Only depths of 1 to 8 bits have a palette, with 2^bits entries.
    const int maxColors = info.BitCount >= 1 && info.BitCount <= 8 ? 1 << info.BitCount : 0;
    // A colorsUsed of 0 means the full palette.
    qint64 declared = colorsUsed ? qint64(colorsUsed) : maxColors;
    if (info.BitCount > 8)
        declared = 0; // a palette beside true colour pixels only suggests colours; skip it
    // Palette entries may not run past the data or into the pixels, when the pixel offset is
    // known.
    qint64 limit = r.remaining();
    if (pixelOffset >= 0)
        limit = std::min(limit, pixelOffset - r.position());
    const qint64 fits = std::max<qint64>(0, limit / entrySize);
    // The read fails only when a palette is needed and not even one entry fits.
    if (declared > fits && maxColors > 0 && fits == 0)
        return IOResult::failed(QStringLiteral("The palette lies outside the file"));
    // For example, an 8-bit file with colorsUsed 0 and room for 512 bytes gets 128 entries read,
    // Problem set, and the table padded to 256.
    const qint64 count = std::min({declared, fits, qint64(maxColors)});
    if (maxColors > 0 && (declared > maxColors || declared > fits))
        info.Problem = QStringLiteral("The palette size is invalid");
    info.PaletteColors = int(count);
    for (qint64 i = 0; i < count; ++i) {
        const quint8 b = r.u8(), g = r.u8(), red = r.u8();
        if (entrySize == 4)
            r.u8();
        info.Palette.append(qRgb(red, g, b));
    }
    // PaletteEnd also counts declared entries that fit but were not read, such as entries beyond
    // 256. The codec checks the pixel offset against this end.
    info.PaletteEnd = r.position() + (std::min(declared, fits) - count) * entrySize;
    // Padding with black means every index a file holds names a colour; PaletteColors still
    // records how many were actually read.
    if (maxColors > 0)
        info.Palette = PaddedColorTable(info.Palette, maxColors);
    return IOResult::success();
}

IOResult DecodeDibPixels(const DibInfo &info, const quint8 *data, qint64 size, QImage &image, QString &warning,
                         IOContext &context)
{
    // For 8 bits the expansion is (255*8+15)/16 = 128, and for 4 bits (255*4+15)/16 = 64, in bytes
    // of uncompressed size per data byte.
    const bool rle = info.Compression == dibRle8 || info.Compression == dibRle4;
    // What a byte of RLE stands for at most, at the file's depth: 255 pixels per two-byte code.
    const qint64 expansion = rle ? (kRlePixelsPerCode * info.BitCount + 15) / 16 : kUncompressedExpansion;
    // The uncompressed size of the claimed picture is checked against the data using that ratio
    // before anything is allocated, and a refusal is returned unchanged.
    if (const IOResult bound = CheckDataCanHold(info.Width, info.Height, DibStride(info.Width, info.BitCount) * info.Height,
                                                size, expansion);
        !bound.ok())
        return bound;
    IOResult result = rle ? decodeRle(info, data, size, image, warning, context)
                          : decodeRows(info, data, size, image, warning, context);
    // Only one warning is kept. A decoder warning comes first, then indices outside the palette,
    // then the header's Problem.
    if (result.ok() && warning.isEmpty() && image.format() == QImage::Format_Indexed8 &&
        !indicesWithin(image, info.PaletteColors))
        warning = QStringLiteral("Some pixels name colours the palette does not hold");
    if (result.ok() && warning.isEmpty())
        warning = info.Problem;
    return result;
}


void AppendInfoHeader(LittleEndianBuffer &out, int width, int height, int bitCount, quint32 compression,
                      quint32 imageSize, double dpiX, double dpiY, int colorsUsed)
{
    // A 40-byte header is always written; the codec patches its size field when it extends it to
    // V5.
    out.u32(kInfoHeaderSize);
    out.u32(quint32(width));
    // The height is written as a positive number, so files are bottom-up, which matches
    // AppendDibRows and the RLE encoder.
    out.u32(quint32(height));
    out.u16(1);
    out.u16(bitCount);
    out.u32(compression);
    out.u32(imageSize);
    out.u32(PelsPerMeterFromDpi(dpiX));
    out.u32(PelsPerMeterFromDpi(dpiY));
    out.u32(quint32(colorsUsed));
    // The important-colours field is 0, meaning all colours are important.
    out.u32(0);
}

void AppendPalette(LittleEndianBuffer &out, const QList<QRgb> &palette)
{
    for (QRgb c : palette) {
        out.u8(qBlue(c));
        out.u8(qGreen(c));
        out.u8(qRed(c));
        // Palette alpha is not stored; the fourth byte is always 0.
        out.u8(0);
    }
}

bool AppendDibRows(LittleEndianBuffer &out, const QImage &image, int bitCount, IOContext &context)
{
    const qint64 stride = DibStride(image.width(), bitCount);
    // The row buffer is the padded DIB stride and is reused for every row.
    QByteArray row(stride, '\0');
    auto *dst = reinterpret_cast<quint8 *>(row.data());
    for (int i = 0; i < image.height(); ++i) {
        // The bottom image row is written first.
        const int y = image.height() - 1 - i;
        const quint8 *src = image.constScanLine(y);
        // The row is cleared each time so that padding bytes are zero and SetPackedIndex, which
        // ORs bits in, starts from empty bits.
        row.fill('\0');
        if (bitCount == 1 || bitCount == 8) {
            // Qt pads its rows with undefined bytes and bits: copy the pixels only.
            const int bytes = (image.width() * bitCount + 7) / 8;
            std::memcpy(dst, src, std::size_t(bytes));
            // Unused bits of the last byte are cleared. For a width of 10, (0xFF00 >> 2) cut to 8
            // bits is 0xC0, which keeps the two used bits.
            if (bitCount == 1 && image.width() % 8)
                dst[bytes - 1] &= quint8(0xFF00 >> (image.width() % 8));
        } else if (bitCount == 4) {
            // 4-bit rows pack two Indexed8 indices per byte, with the high nibble first.
            for (int x = 0; x < image.width(); ++x)
                SetPackedIndex(dst, x, 4, src[x]);
        } else {
            const auto *px = reinterpret_cast<const QRgb *>(src);
            for (int x = 0; x < image.width(); ++x) {
                // 24-bit rows take RGB32 pixels and 32-bit rows take ARGB32 pixels, both written
                // in B, G, R byte order; only 32 bits adds the alpha byte.
                quint8 *p = dst + x * (bitCount / 8);
                p[0] = quint8(qBlue(px[x]));
                p[1] = quint8(qGreen(px[x]));
                p[2] = quint8(qRed(px[x]));
                if (bitCount == 32)
                    p[3] = quint8(qAlpha(px[x]));
            }
        }
        out.raw(row);
        // Progress is counted against twice the height, so encoding fills the first half and
        // WriteEncodedFile reports the rest.
        if (!context.progress(i + 1, 2LL * image.height()))
            return false;
    }
    return true;
}
