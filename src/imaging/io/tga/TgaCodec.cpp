// Truevision TGA files, read and written by our own code.
#include "imaging/io/Codecs.h"

#include "imaging/io/ByteReader.h"
#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/bmp/BitmapHelpers.h"
#include "imaging/io/bmp/LittleEndianBuffer.h"

#include <vector>

namespace {

// Header fields take 1+1+1+2+2+1+4+2+2+1+1 = 18 bytes: ID length, map type, image type, first map
// index, map length, map entry bits, screen origin, width, height, depth and descriptor.
constexpr int kHeaderSize = 18;
// A packet's count byte holds the pixel count minus one in its low 7 bits, so one packet covers 1
// to 128 pixels.
constexpr int kMaxPacket = 128;
// Descriptor bits: with kTopOrigin the first stored row is the top one, otherwise the bottom one;
// with kRightOrigin each row runs right to left.
constexpr int kTopOrigin = 0x20;
constexpr int kRightOrigin = 0x10;

// An RLE type is its base type plus tgaRle, so 9, 10 and 11 are the compressed forms of 1, 2 and
// 3.
enum TgaType { tgaMapped = 1, tgaTrueColor = 2, tgaGray = 3, tgaRle = 8 };

struct TgaHeader {
    int idLength = 0, mapType = 0, imageType = 0;
    int mapFirst = 0, mapLength = 0, mapEntryBits = 0;
    int width = 0, height = 0, depth = 0, descriptor = 0;

    // Strips the RLE bit, e.g. 10 & ~8 = 2, true colour.
    int baseType() const { return imageType & ~tgaRle; }
    bool rle() const { return imageType & tgaRle; }
    // The low four descriptor bits count attribute (alpha) bits per pixel; any nonzero value makes
    // bit 15 of a 16-bit pixel its alpha.
    int attributeBits() const { return descriptor & 0x0F; }
};

// A 15/16-bit pixel: 5 bits per colour, the top bit as alpha when the file has attribute bits.
QRgb color16(quint16 v, bool alpha)
{
    // Widens 5 bits to 8 by repeating the top bits below: 31 gives 248|7 = 255, 16 gives 128|4 =
    // 132, 0 stays 0.
    auto expand = [](int c) { return (c << 3) | (c >> 2); };
    // Alpha is 255 unless alpha is in use and the top bit is clear, which gives 0.
    return qRgba(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31), !alpha || (v & 0x8000) ? 255 : 0);
}

// A stored pixel or colour map entry of bits (15, 16, 24 or 32) as a colour.
QRgb colorOf(const quint8 *p, int bits, bool alpha16)
{
    // Two-byte pixels are little-endian; 24 and 32-bit ones are stored blue, green, red (then
    // alpha). Every other size falls to the four-byte case.
    switch (bits) {
    case 15:
    // Only 16-bit values take alpha from their top bit; 15-bit ones are always opaque.
    case 16: return color16(quint16(p[0] | (p[1] << 8)), alpha16 && bits == 16);
    case 24: return qRgb(p[2], p[1], p[0]);
    default: return qRgba(p[2], p[1], p[0], p[3]);
    }
}

// Expands RLE packets (which may cross rows) or copies raw pixels; returns the pixels decoded.
qint64 decodePixels(ByteReader &r, const TgaHeader &h, int bytesPerPixel, std::vector<quint8> &pixels)
{
    // Both dimensions are at most 65535, so the product fits easily in 64 bits.
    const qint64 total = qint64(h.width) * h.height;
    // The buffer starts zeroed, so pixels the data never reaches stay 0 and the read can still
    // yield a cut-off image.
    pixels.assign(std::size_t(total * bytesPerPixel), 0);
    if (!h.rle()) {
        // Uncompressed data: copies as many whole pixels as remain, at most the image's count.
        const qint64 count = std::min(total, r.remaining() / bytesPerPixel);
        r.bytes(pixels.data(), count * bytesPerPixel);
        return count;
    }
    qint64 done = 0;
    while (done < total) {
        // The high bit of the count byte chooses a run (one pixel repeated) or a literal stretch
        // (count pixels stored).
        const quint8 packet = r.u8();
        if (r.failed())
            break;
        // Clamping to the pixels still missing keeps a packet that overruns the image inside the
        // buffer. Because done is a flat pixel index, a packet may continue into the next row.
        const qint64 count = std::min<qint64>((packet & 0x7F) + 1, total - done);
        quint8 *out = pixels.data() + done * bytesPerPixel;
        if (packet & 0x80) {
            // A run stores its pixel once; it is read into place and then copied to the remaining
            // count - 1 slots.
            if (!r.bytes(out, bytesPerPixel))
                break;
            for (qint64 i = 1; i < count; ++i)
                std::memcpy(out + i * bytesPerPixel, out, std::size_t(bytesPerPixel));
            done += count;
        } else {
            // A short literal copies only the whole pixels available and ends decoding, since
            // nothing useful can follow it.
            const qint64 available = std::min(count, r.remaining() / bytesPerPixel);
            r.bytes(out, available * bytesPerPixel);
            done += available;
            if (available < count)
                break;
        }
    }
    // Less than width × height when the data ends early; the caller reports that as salvaged.
    return done;
}

// Appends one row as RLE packets: runs of equal pixels, and literal stretches between them.
void appendRleRow(LittleEndianBuffer &out, const quint8 *row, int width, int bpp)
{
    // Compares pixels a and b byte for byte.
    auto same = [&](int a, int b) { return std::memcmp(row + a * bpp, row + b * bpp, std::size_t(bpp)) == 0; };
    int i = 0;
    while (i < width) {
        int run = 1;
        // Counts equal neighbours from i, up to the 128-pixel packet limit.
        while (i + run < width && run < kMaxPacket && same(i, i + run))
            ++run;
        if (run >= 2) {
            // Run header: high bit plus count minus one, e.g. 5 equal pixels give 0x84, followed
            // by one pixel.
            out.u8(0x80 | (run - 1));
            out.raw(row + i * bpp, bpp);
            i += run;
            continue;
        }
        // The literal grows until the width, 128 pixels, or the start of an equal pair, which the
        // next pass then codes as a run. For a row A B C C this gives a literal A B (header 1)
        // then a run of two C (header 0x81).
        int end = i + 1;
        while (end < width && end - i < kMaxPacket && !(end + 1 < width && same(end, end + 1)))
            ++end;
        // Literal header: count minus one with the high bit clear. Packets never cross a row here,
        // although the reader accepts that.
        out.u8(end - i - 1);
        out.raw(row + i * bpp, qsizetype(end - i) * bpp);
        i = end;
    }
}

// Footer: extension area offset (4 bytes), developer area offset (4), then the 18-byte signature
// with its closing 0.
constexpr qsizetype kFooterSize = 26;

// TGA has no signature at its start: a TGA 2.0 footer settles it, else a header whose every
// field has a legal value. The header test is stricter than the reader, which also takes, say,
// interleave bits; such files are recognised only by their footer.
bool isTga(QByteArrayView head, QByteArrayView tail)
{
    if (head.size() < kHeaderSize)
        return false;
    // The signature ends 18 bytes before the end; its 17 visible characters are compared, not the
    // trailing 0.
    if (tail.size() >= kFooterSize && HasBytesAt(tail, tail.size() - 18, "TRUEVISION-XFILE.", 17))
        return true;
    ByteReader r(head);
    // The fields are read in the same order as in read(); the skips pass the ID length, the first
    // map index and the screen origin.
    r.skip(1);
    const quint8 mapType = r.u8();
    const quint8 imageType = r.u8();
    r.skip(2);
    const quint16 mapLength = r.u16le();
    const quint8 mapEntryBits = r.u8();
    r.skip(4);
    const quint16 width = r.u16le();
    const quint16 height = r.u16le();
    const quint8 depth = r.u8();
    const quint8 descriptor = r.u8();
    // Accepted types: mapped, true colour and grey, plain (1, 2, 3) or RLE (9, 10, 11).
    const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
                        imageType == 11;
    const bool mapOk = mapType == 0 || (mapType == 1 && mapLength > 0 &&
                                        (mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32));
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // The descriptor's top two bits must be zero, and mapped types (1 and 9) must come with a
    // colour map.
    return typeOk && mapOk && depthOk && width > 0 && height > 0 && (descriptor & 0xC0) == 0 &&
           ((imageType != 1 && imageType != 9) || mapType == 1);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Tga, kHeaderSize, kFooterSize, isTga}};
constexpr const char *kScanned[] = {"tga"};
constexpr const char *kWritten[] = {"tga"};

// A single-image TGA codec: read() decodes into a QImage in one of four formats, and write()
// stores an indexed, grey, 24 or 32-bit image with optional per-row RLE.
class TgaCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }
    bool canWrite() const override { return true; }

    IOResult read(const QByteArray &data, const ReadOptions &, WorkImage &image, IOContext &context) const override
    {
        ByteReader r(data);
        TgaHeader h;
        h.idLength = r.u8();
        h.mapType = r.u8();
        h.imageType = r.u8();
        h.mapFirst = r.u16le();
        h.mapLength = r.u16le();
        h.mapEntryBits = r.u8();
        r.skip(4); // origin on the screen
        h.width = r.u16le();
        h.height = r.u16le();
        h.depth = r.u8();
        h.descriptor = r.u8();
        // Fails only when fewer than the 18 header bytes exist.
        if (r.failed())
            return IOResult::cannotOpen(QStringLiteral("Not a TGA file"));
        const int base = h.baseType();
        // Refuses base types other than 1, 2 or 3, any bit besides tgaRle and the low two, and map
        // types above 1.
        if ((base != tgaMapped && base != tgaTrueColor && base != tgaGray) || (h.imageType & ~(tgaRle | 3)) ||
            h.mapType > 1)
            return IOResult::cannotOpen(QStringLiteral("Unknown TGA image type %1").arg(h.imageType));
        // Mapped images hold 8 or 16-bit indices and need a map; grey is 8 bits or 16 (grey plus
        // alpha); true colour is 15, 16, 24 or 32 bits.
        const bool depthOk = base == tgaMapped  ? (h.depth == 8 || h.depth == 16) && h.mapType == 1
                             : base == tgaGray ? h.depth == 8 || h.depth == 16
                                               : h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
        if (!depthOk)
            return IOResult::failed(QStringLiteral("Invalid TGA pixel depth %1").arg(h.depth));
        if (h.mapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
            h.mapEntryBits != 32)
            return IOResult::failed(QStringLiteral("Invalid TGA colour map entry size %1").arg(h.mapEntryBits));
        // The size is checked before the map or the pixel buffer is allocated.
        if (const IOResult budget = CheckPixelBudget(h.width, h.height); !budget.ok())
            return budget;

        r.skip(h.idLength);
        // alpha16 applies to 16-bit true-colour pixels and 16-bit map entries alike.
        const bool alpha16 = h.attributeBits() > 0;
        QList<QRgb> map;
        if (h.mapType == 1) {
            // Bytes per entry: 15 and 16 bits take 2, 24 take 3, 32 take 4.
            const int entryBytes = (h.mapEntryBits + 7) / 8;
            // The whole map must lie inside the file; it is converted in place before the reader
            // moves past it.
            const quint8 *entries = r.peek(qint64(h.mapLength) * entryBytes);
            if (!entries || r.failed())
                return IOResult::failed(QStringLiteral("The TGA colour map lies outside the file"));
            for (int i = 0; i < h.mapLength; ++i)
                map.append(colorOf(entries + i * entryBytes, h.mapEntryBits, alpha16));
            r.skip(qint64(h.mapLength) * entryBytes);
        }

        // 15-bit pixels round up to 2 bytes.
        const int bytesPerPixel = (h.depth + 7) / 8;
        // An RLE packet is a count byte and one pixel for up to 128 pixels.
        const qint64 expansion = h.rle() ? (qint64(kMaxPacket) * bytesPerPixel + bytesPerPixel) / (1 + bytesPerPixel)
                                         : kUncompressedExpansion;
        // Compares the decoded size with the bytes left and this ratio before the pixel buffer is
        // allocated.
        if (const IOResult bound = CheckDataCanHold(h.width, h.height, qint64(h.width) * h.height * bytesPerPixel,
                                                    r.remaining(), expansion);
            !bound.ok())
            return bound;
        std::vector<quint8> pixels;
        const qint64 decoded = decodePixels(r, h, bytesPerPixel, pixels);
        // Any decoded pixel is enough to go on; a shortfall is reported at the end as salvaged.
        if (decoded == 0)
            return IOResult::failed(QStringLiteral("The TGA file holds no pixel data"));

        // Indices name map entries counted from mapFirst; a small map stays a palette.
        const bool palette = base == tgaMapped && h.depth == 8 && h.mapFirst + h.mapLength <= 256;
        // 16-bit grey becomes ARGB32 holding grey and alpha. A mapped image that stays no palette
        // is looked up into RGB32 or ARGB32 by its entry size. Example: mapFirst 200 with 100
        // entries reaches index 300, so it is expanded.
        QImage::Format format = QImage::Format_RGB32;
        if (palette)
            format = QImage::Format_Indexed8;
        else if (base == tgaGray)
            format = h.depth == 8 ? QImage::Format_Grayscale8 : QImage::Format_ARGB32;
        else if ((base == tgaTrueColor && (h.depth == 32 || (h.depth == 16 && alpha16))) ||
                 (base == tgaMapped && (h.mapEntryBits == 32 || (h.mapEntryBits == 16 && alpha16))))
            format = QImage::Format_ARGB32;
        QImage bitmap(h.width, h.height, format);
        // A null image means the allocation failed.
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Not enough memory"));
        if (palette) {
            // Entries are placed at mapFirst + i, so the table needs 256 slots before being cut
            // down.
            QList<QRgb> table = PaddedColorTable({}, 256);
            for (int i = 0; i < h.mapLength; ++i)
                table[h.mapFirst + i] = map[i];
            // The highest index in the data decides how long the table must be. E.g. a 16-entry
            // map with pixel value 20 keeps 21 entries, so every index has a colour.
            int highest = 0;
            for (qint64 i = 0; i < decoded; ++i)
                highest = std::max<int>(highest, pixels[std::size_t(i)]);
            bitmap.setColorTable(table.mid(0, std::max(highest + 1, h.mapFirst + h.mapLength)));
        }

        // Pixels are decoded in file order and placed here, flipping rows and columns as the
        // descriptor says.
        const bool top = h.descriptor & kTopOrigin, right = h.descriptor & kRightOrigin;
        for (int row = 0; row < h.height; ++row) {
            // Without kTopOrigin, the first stored row is the bottom scan line.
            uchar *line = bitmap.scanLine(top ? row : h.height - 1 - row);
            auto *argb = reinterpret_cast<QRgb *>(line);
            for (int col = 0; col < h.width; ++col) {
                const int x = right ? h.width - 1 - col : col;
                // p follows file order (row, col), while x is the possibly mirrored destination
                // column.
                const quint8 *p = pixels.data() + (qint64(row) * h.width + col) * bytesPerPixel;
                // Palette and 8-bit grey take the stored byte as it is.
                if (format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8) {
                    line[x] = p[0];
                } else if (base == tgaGray) {
                    // 16-bit grey: the first byte is the grey level, the second the alpha.
                    argb[x] = qRgba(p[0], p[0], p[0], p[1]);
                } else if (base == tgaMapped) {
                    // 16-bit indices are little-endian and counted from mapFirst; an index outside
                    // the map becomes black.
                    const int index = (h.depth == 8 ? p[0] : p[0] | (p[1] << 8)) - h.mapFirst;
                    argb[x] = index >= 0 && index < map.size() ? map[index] : qRgb(0, 0, 0);
                } else {
                    argb[x] = colorOf(p, h.depth, alpha16);
                }
            }
            // Reports progress once per row and stops when the context asks to abort.
            if (!context.progress(row + 1, h.height))
                return IOResult::aborted();
        }

        image.Bitmap = OpaqueWhenAlphaIsEmpty(bitmap);
        IOParams &params = image.Params;
        params.FileType = ImageFileType::Tga;
        params.OriginalWidth = h.width;
        params.OriginalHeight = h.height;
        params.ImageCount = 1;
        // 15 and 16-bit true colour has 5 bits a channel; everything else is reported as 8.
        params.BitsPerSample = base == tgaTrueColor && h.depth <= 16 ? 5 : 8;
        params.SamplesPerPixel = base == tgaTrueColor ? (image.Bitmap.hasAlphaChannel() ? 4 : 3)
                                 : base == tgaGray    ? h.depth / 8
                                                      : 1;
        // The image is returned even when cut off; the zeroed tail of the buffer fills the missing
        // pixels.
        if (decoded < qint64(h.width) * h.height)
            return IOResult::salvaged(QStringLiteral("The TGA data is cut off; the missing pixels are left blank"));
        return IOResult::success();
    }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        QImage bitmap = CanonicalBitmap(image.Bitmap);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("No image to write"));
        // Header width and height are 16-bit fields.
        if (bitmap.width() > 0xFFFF || bitmap.height() > 0xFFFF)
            return IOResult::failed(QStringLiteral("TGA files hold at most 65535 pixels a side"));
        // One-bit images are written as 8-bit indices.
        if (bitmap.format() == QImage::Format_Mono)
            bitmap = bitmap.convertToFormat(QImage::Format_Indexed8);
        const bool rle = image.Params.Tga.Compressed;
        // Any format not named in the switch is written as 24-bit true colour.
        int type = tgaTrueColor, depth = 24, mapBits = 0;
        QList<QRgb> map;
        switch (bitmap.format()) {
        case QImage::Format_Indexed8:
            type = tgaMapped;
            depth = 8;
            map = PaddedColorTable(bitmap.colorTable(), 1);
            // 32-bit entries only when some colour in the table carries alpha; otherwise 24-bit.
            mapBits = ColorTableHasAlpha(map) ? 32 : 24;
            break;
        case QImage::Format_Grayscale8:
            type = tgaGray;
            depth = 8;
            break;
        case QImage::Format_ARGB32: depth = 32; break;
        default: break;
        }

        LittleEndianBuffer out;
        out.u8(0); // no image ID
        // The map type is 1 exactly when a colour map is written, i.e. for indexed images.
        out.u8(map.isEmpty() ? 0 : 1);
        out.u8(type | (rle ? tgaRle : 0));
        // The first map index is 0, so stored indices name map entries directly.
        out.u16(0);
        out.u16(int(map.size()));
        out.u8(mapBits);
        out.u32(0); // screen origin
        out.u16(bitmap.width());
        out.u16(bitmap.height());
        out.u8(depth);
        // Rows are written top first; 32-bit pixels declare 8 attribute (alpha) bits.
        out.u8(kTopOrigin | (depth == 32 ? 8 : 0));
        for (QRgb c : map) {
            const quint8 entry[4] = {quint8(qBlue(c)), quint8(qGreen(c)), quint8(qRed(c)), quint8(qAlpha(c))};
            // Entries are blue, green, red, alpha; 24-bit entries take only the first three bytes.
            out.raw(entry, mapBits / 8);
        }

        const int bpp = depth / 8;
        // One row buffer is reused for every row.
        QByteArray row(qsizetype(bitmap.width()) * bpp, '\0');
        auto *dst = reinterpret_cast<quint8 *>(row.data());
        for (int y = 0; y < bitmap.height(); ++y) {
            const uchar *src = bitmap.constScanLine(y);
            if (bpp == 1) {
                for (int x = 0; x < bitmap.width(); ++x)
                    dst[x] = type == tgaMapped ? quint8(std::min<int>(src[x], int(map.size()) - 1)) : src[x];
            } else {
                const auto *px = reinterpret_cast<const QRgb *>(src);
                for (int x = 0; x < bitmap.width(); ++x) {
                    // Pixels are stored blue, green, red, alpha; at 3 bytes a pixel the alpha byte
                    // is dropped.
                    const quint8 bgra[4] = {quint8(qBlue(px[x])), quint8(qGreen(px[x])), quint8(qRed(px[x])),
                                            quint8(qAlpha(px[x]))};
                    std::memcpy(dst + x * bpp, bgra, std::size_t(bpp));
                }
            }
            if (rle)
                appendRleRow(out, dst, bitmap.width(), bpp);
            else
                out.raw(row);
            // The rows fill only the first half of the progress range.
            if (!context.progress(y + 1, 2LL * bitmap.height()))
                return IOResult::aborted();
        }
        // TGA 2.0 footer without extension or developer areas.
        out.u32(0);
        // Extension and developer area offsets are both 0, then the 18-byte signature including
        // its closing 0.
        out.u32(0);
        out.raw("TRUEVISION-XFILE.", 18);
        return WriteEncodedFile(out.bytes(), sink, context);
    }
};

} // namespace

const ImageCodec &TgaCodec()
{
    // A function-local static is built once, on first use, even with several threads calling.
    static const TgaCodecImpl codec;
    return codec;
}
