// ZSoft PCX files, read and written by our own code.
#include "imaging/io/Codecs.h"

#include "imaging/io/ByteReader.h"
#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/bmp/BitmapHelpers.h"
#include "imaging/io/bmp/LittleEndianBuffer.h"

#include <cmath>
#include <vector>

namespace {

// The header is always 128 bytes, and pixel data starts right after it.
constexpr int kHeaderSize = 128;
constexpr int kTailPaletteSize = 769; // the 0x0C marker and 256 RGB triples
constexpr quint8 kTailPaletteMarker = 0x0C;
// A run header keeps its count in the low six bits, so 63 is the longest run.
constexpr int kMaxRun = 63;
// A run is two bytes for at most 63 decoded ones.
constexpr qint64 kRleExpansion = (kMaxRun + 1) / 2;

// The header fields as read; width and height are derived from the inclusive window bounds.
struct PcxHeader {
    int version = 0, encoding = 0, bitsPerPixel = 0, planes = 0, bytesPerLine = 0;
    int width = 0, height = 0, dpiX = 0, dpiY = 0;
    QList<QRgb> headerPalette; // 16 entries
};

// The 16 colours of an EGA screen, for 16-colour files whose header holds no palette.
QList<QRgb> egaPalette()
{
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i) {
        // Bit 3 picks the bright set. Dark colours use 0 and 0xAA, bright ones 0x55 and 0xFF, so
        // index 9 is qRgb(0x55, 0x55, 0xFF).
        const int low = i & 8 ? 0x55 : 0, high = i & 8 ? 0xFF : 0xAA;
        const int r = i & 4 ? high : low, g = i & 2 ? high : low, b = i & 1 ? high : low;
        table.append(i == 6 ? qRgb(0xAA, 0x55, 0) : qRgb(r, g, b)); // brown, not dark yellow
    }
    return table;
}

// The default palette for 8-bit single-plane files without a tail palette, and the palette written
// for Grayscale8 images.
QList<QRgb> grayRamp()
{
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, i, i));
    return table;
}

// Expands the run-length stream (or copies raw bytes) into planes x bytesPerLine bytes per row;
// returns the bytes decoded.
qint64 decodeScanLines(ByteReader &r, qint64 end, bool rle, std::vector<quint8> &out)
{
    const qint64 total = qint64(out.size());
    qint64 done = 0;
    // Decoding stops at end (the start of the tail palette when there is one) or once out is full,
    // whichever comes first.
    while (done < total && r.position() < end) {
        quint8 value = r.u8();
        qint64 count = 1;
        // With RLE, a byte with both top bits set is a run header counting 0 to 63, and the next
        // byte is the value. A count of 0 writes nothing. Without RLE, such bytes are plain data.
        if (rle && (value & 0xC0) == 0xC0) {
            count = value & 0x3F;
            // A run header that is the last byte has no value and is dropped.
            if (r.position() >= end)
                break;
            value = r.u8();
        }
        // A run reaching beyond the buffer is clipped, so surplus data cannot write past out.
        count = std::min(count, total - done);
        std::memset(out.data() + done, value, std::size_t(count));
        done += count;
    }
    return done;
}

void appendRle(LittleEndianBuffer &out, const quint8 *line, int size)
{
    int i = 0;
    while (i < size) {
        int run = 1;
        while (i + run < size && run < kMaxRun && line[i + run] == line[i])
            ++run;
        // A lone byte with both top bits set would read back as a run header, so it is written as
        // a run of one: 0xC5 becomes 0xC1 0xC5.
        if (run > 1 || (line[i] & 0xC0) == 0xC0)
            out.u8(0xC0 | run);
        out.u8(line[i]);
        i += run;
    }
}

// PCX has only a one-byte signature: the version, encoding and depth must hold legal values
// too, and the whole header must be there.
bool isPcx(QByteArrayView head, QByteArrayView)
{
    if (head.size() < kHeaderSize)
        return false;
    const auto *h = reinterpret_cast<const quint8 *>(head.data());
    const quint8 version = h[1], encoding = h[2], bits = h[3];
    // Versions 0 and 2 to 5 are accepted, but version 1 is not.
    return h[0] == 0x0A && (version == 0 || (version >= 2 && version <= 5)) && encoding <= 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Pcx, kHeaderSize, 0, isPcx}};
constexpr const char *kScanned[] = {"pcx"};
constexpr const char *kWritten[] = {"pcx"};

class PcxCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }
    bool canWrite() const override { return true; }

    IOResult read(const QByteArray &data, const ReadOptions &, WorkImage &image, IOContext &context) const override
    {
        ByteReader r(data);
        PcxHeader h;
        // A single failed() test after the header covers every field read before it.
        const int manufacturer = r.u8();
        h.version = r.u8();
        h.encoding = r.u8();
        h.bitsPerPixel = r.u8();
        const int xMin = r.u16le(), yMin = r.u16le(), xMax = r.u16le(), yMax = r.u16le();
        h.dpiX = r.u16le();
        h.dpiY = r.u16le();
        bool paletteEmpty = true;
        for (int i = 0; i < 16; ++i) {
            const quint8 red = r.u8(), green = r.u8(), blue = r.u8();
            // A header palette that is all black counts as absent.
            paletteEmpty &= (red | green | blue) == 0;
            h.headerPalette.append(qRgb(red, green, blue));
        }
        // The reserved byte before the plane count.
        r.skip(1);
        h.planes = r.u8();
        h.bytesPerLine = r.u16le();
        if (r.failed() || manufacturer != 0x0A || h.encoding > 1)
            return IOResult::cannotOpen(QStringLiteral("Not a PCX file"));
        const int bits = h.bitsPerPixel, planes = h.planes;
        // Three layouts are read: 1 to 4 one-bit planes combined into an index, packed 2-, 4- or
        // 8-bit pixels in one plane, and 8-bit RGB or RGBA in 3 or 4 planes.
        const bool planar = bits == 1 && planes >= 1 && planes <= 4;
        const bool packed = (bits == 2 || bits == 4 || bits == 8) && planes == 1;
        const bool trueColor = bits == 8 && (planes == 3 || planes == 4);
        if (!planar && !packed && !trueColor)
            return IOResult::failed(QStringLiteral("Unsupported PCX layout: %1 bits, %2 planes").arg(bits).arg(planes));
        // The bounds are inclusive, so xMin 0 and xMax 639 give 640 pixels.
        h.width = xMax - xMin + 1;
        h.height = yMax - yMin + 1;
        if (const IOResult budget = CheckPixelBudget(h.width, h.height); !budget.ok())
            return budget;
        // Each plane row must hold width x bits bits; 641 pixels at 1 bit need 81 bytes.
        if (h.bytesPerLine < (qint64(h.width) * bits + 7) / 8)
            return IOResult::failed(QStringLiteral("PCX rows are shorter than the image width"));

        // 8-bit files ignore the header palette. 1-, 2- and 4-bit files with an all-black header
        // fall back to the EGA colours.
        QList<QRgb> palette = paletteEmpty && !(bits == 8) ? egaPalette() : h.headerPalette;
        qint64 end = data.size();
        // 8-bit single-plane files get a grey ramp. When the last 769 bytes start with 0x0C, those
        // bytes are the palette instead, and decoding stops before them.
        if (bits == 8 && planes == 1) {
            palette = grayRamp();
            const qint64 tail = data.size() - kTailPaletteSize;
            // Requiring tail >= kHeaderSize keeps the tail palette from overlapping the header.
            if (tail >= kHeaderSize && quint8(data[tail]) == kTailPaletteMarker) {
                end = tail;
                ByteReader p(data);
                p.seek(tail + 1);
                for (int i = 0; i < 256; ++i) {
                    const quint8 red = p.u8(), green = p.u8(), blue = p.u8();
                    palette[i] = qRgb(red, green, blue);
                }
            }
        }

        const qint64 lineBytes = qint64(planes) * h.bytesPerLine;
        // Rejects files whose data cannot hold the declared rows even at the best expansion before
        // the buffer is allocated. For RLE the best expansion is 32 decoded bytes per input byte.
        if (const IOResult bound = CheckDataCanHold(h.width, h.height, lineBytes * h.height, end - kHeaderSize,
                                                    h.encoding == 1 ? kRleExpansion : kUncompressedExpansion);
            !bound.ok())
            return bound;
        // Every row of every plane, planes x bytesPerLine bytes per row. Bytes that are not
        // decoded stay zero.
        std::vector<quint8> lines(std::size_t(lineBytes * h.height));
        r.seek(kHeaderSize);
        const qint64 decoded = decodeScanLines(r, end, h.encoding == 1, lines);
        // Only an empty stream fails; a partly decoded one is kept and reported as salvaged below.
        if (decoded == 0)
            return IOResult::failed(QStringLiteral("The PCX file holds no pixel data"));

        QImage::Format format = QImage::Format_Indexed8;
        // A single 1-bit plane maps onto Mono directly. Multi-plane 1-bit and packed layouts
        // become Indexed8, and 3 or 4 planes become RGB32 or ARGB32.
        if (planar && planes == 1)
            format = QImage::Format_Mono;
        else if (trueColor)
            format = planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QImage bitmap(h.width, h.height, format);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Not enough memory"));
        if (format == QImage::Format_Mono)
            bitmap.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        else if (format == QImage::Format_Indexed8)
            bitmap.setColorTable(PaddedColorTable(palette.mid(0, 1 << (bits * planes)), 1 << (bits * planes)));

        for (int y = 0; y < h.height; ++y) {
            // Row y starts y x planes x bytesPerLine bytes in, with its planes stored one after
            // another.
            const quint8 *line = lines.data() + y * lineBytes;
            uchar *dst = bitmap.scanLine(y);
            if (format == QImage::Format_Mono) {
                // Mono rows copy the plane's bits unchanged, with 1 showing as white through the
                // table above.
                std::memcpy(dst, line, std::size_t((h.width + 7) / 8));
            } else if (trueColor) {
                auto *px = reinterpret_cast<QRgb *>(dst);
                // Within a row, red starts at 0, green at bytesPerLine, blue at 2 x bytesPerLine
                // and alpha at 3 x bytesPerLine.
                for (int x = 0; x < h.width; ++x)
                    px[x] = qRgba(line[x], line[h.bytesPerLine + x], line[2 * h.bytesPerLine + x],
                                  planes == 4 ? line[3 * h.bytesPerLine + x] : 255);
            } else {
                for (int x = 0; x < h.width; ++x) {
                    int index = 0;
                    for (int p = 0; p < planes; ++p)
                        index |= PackedIndex(line + p * h.bytesPerLine, x, bits) << (p * bits);
                    dst[x] = quint8(index);
                }
            }
            if (!context.progress(y + 1, h.height))
                return IOResult::aborted();
        }

        image.Bitmap = bitmap;
        IOParams &params = image.Params;
        params.FileType = ImageFileType::Pcx;
        params.OriginalWidth = h.width;
        params.OriginalHeight = h.height;
        params.ImageCount = 1;
        params.BitsPerSample = trueColor ? 8 : bits * planes;
        params.SamplesPerPixel = trueColor ? planes : 1;
        params.DpiX = h.dpiX;
        params.DpiY = h.dpiY;
        // Rows past the decoded bytes stay zero, which means palette index 0 or transparent black.
        if (decoded < qint64(lines.size()))
            return IOResult::salvaged(QStringLiteral("The PCX data is cut off; the missing rows are left blank"));
        return IOResult::success();
    }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        QImage bitmap = CanonicalBitmap(image.Bitmap);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("No image to write"));
        // Width - 1 and height - 1 go into 16-bit header fields.
        if (bitmap.width() > 0xFFFF || bitmap.height() > 0xFFFF)
            return IOResult::failed(QStringLiteral("PCX files hold at most 65536 pixels a side"));
        int bits = 8, planes = 3;
        QList<QRgb> palette;
        switch (bitmap.format()) {
        case QImage::Format_Mono:
            bits = 1;
            planes = 1;
            break;
        case QImage::Format_Indexed8:
            palette = bitmap.colorTable();
            planes = 1;
            // A 16-colour Indexed8 image marked as 4 bits per sample is written as four 1-bit
            // planes. Other Indexed8 images go out as one 8-bit plane with a tail palette.
            if (image.Params.BitsPerSample == 4 && palette.size() <= 16) {
                bits = 1;
                planes = 4;
            }
            break;
        case QImage::Format_Grayscale8:
            planes = 1;
            palette = grayRamp();
            break;
        default:
            bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
            break;
        }
        if (bits == 1 && planes == 1) {
            // 1-bit PCX files mean black and white: store the brighter colour of the table as 1.
            bitmap = bitmap.convertToFormat(QImage::Format_RGB32)
                         .convertToFormat(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                          Qt::ThresholdDither);
        }
        // Rows are padded to 16 bits, so 641 pixels at 1 bit give (641 + 15) / 16 x 2 = 82 bytes.
        const int bytesPerLine = int(((qint64(bitmap.width()) * bits + 15) / 16) * 2); // even, as readers expect
        const bool rle = image.Params.Pcx.Compression != 0;
        // A resolution of zero or less is written as 72, and larger values are capped at 65535 to
        // fit the field.
        auto dpi = [](double value) { return value > 0 ? int(std::lround(std::min(value, 65535.0))) : 72; };

        LittleEndianBuffer out;
        out.u8(0x0A);
        out.u8(5); // version 3.0 and later
        out.u8(rle ? 1 : 0);
        out.u8(bits);
        out.u16(0);
        out.u16(0);
        out.u16(bitmap.width() - 1);
        out.u16(bitmap.height() - 1);
        out.u16(dpi(image.Params.DpiX));
        out.u16(dpi(image.Params.DpiY));
        // Only 4-plane files carry the image's colours in the header. Every other file gets black
        // and white, padded to 16 entries.
        const QList<QRgb> headerPalette =
            PaddedColorTable(planes == 4 ? palette : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}, 16);
        for (int i = 0; i < 16; ++i) {
            out.u8(qRed(headerPalette[i]));
            out.u8(qGreen(headerPalette[i]));
            out.u8(qBlue(headerPalette[i]));
        }
        out.u8(0);
        out.u8(planes);
        out.u16(bytesPerLine);
        // The palette-type field: 2 for a grey palette, 1 for colour.
        out.u16(bitmap.format() == QImage::Format_Grayscale8 ? 2 : 1);
        // The rest of the 128-byte header is zero.
        out.zeros(kHeaderSize - out.size());

        std::vector<quint8> line(std::size_t(bytesPerLine) * planes);
        for (int y = 0; y < bitmap.height(); ++y) {
            // Clearing each row keeps the padding past the width at zero.
            std::fill(line.begin(), line.end(), 0);
            const uchar *src = bitmap.constScanLine(y);
            for (int x = 0; x < bitmap.width(); ++x) {
                if (bits == 1 && planes == 1) {
                    SetPackedIndex(line.data(), x, 1, PackedIndex(src, x, 1));
                } else if (planes == 4) {
                    // Bit p of the index goes into plane p, the reverse of the reader's packing.
                    for (int p = 0; p < 4; ++p)
                        SetPackedIndex(line.data() + p * bytesPerLine, x, 1, (src[x] >> p) & 1);
                } else if (planes == 1) {
                    line[std::size_t(x)] = src[x];
                } else {
                    const QRgb c = reinterpret_cast<const QRgb *>(src)[x];
                    line[std::size_t(x)] = quint8(qRed(c));
                    line[std::size_t(bytesPerLine + x)] = quint8(qGreen(c));
                    line[std::size_t(2 * bytesPerLine + x)] = quint8(qBlue(c));
                }
            }
            // Each plane is encoded on its own, so no run crosses from one plane into the next.
            for (int p = 0; p < planes; ++p) {
                const quint8 *plane = line.data() + p * bytesPerLine;
                if (rle)
                    appendRle(out, plane, bytesPerLine);
                else
                    out.raw(plane, bytesPerLine);
            }
            // The rows report against twice the height, so they cover only the first half of the
            // total.
            if (!context.progress(y + 1, 2LL * bitmap.height()))
                return IOResult::aborted();
        }
        // A single 8-bit plane ends with the 0x0C marker and 256 RGB triples, which the reader
        // looks for in the last 769 bytes.
        if (bits == 8 && planes == 1) {
            const QList<QRgb> table = PaddedColorTable(palette, 256);
            out.u8(kTailPaletteMarker);
            for (int i = 0; i < 256; ++i) {
                out.u8(qRed(table[i]));
                out.u8(qGreen(table[i]));
                out.u8(qBlue(table[i]));
            }
        }
        return WriteEncodedFile(out.bytes(), sink, context);
    }
};

} // namespace

// One shared codec instance, built on first use.
const ImageCodec &PcxCodec()
{
    static const PcxCodecImpl codec;
    return codec;
}
