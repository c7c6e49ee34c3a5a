// Windows icons and cursors: a directory of entries, each a DIB (with an AND mask) or a PNG.
#include "imaging/io/Codecs.h"

#include "imaging/io/bmp/BitmapHelpers.h"
#include "imaging/io/bmp/Dib.h"
#include "imaging/io/bmp/LittleEndianBuffer.h"
#include "imaging/proc/ColorReduction.h"

#include <QList>
#include <QSize>

namespace {

// Each directory entry is 16 bytes long and follows the 6-byte header. read() seeks to byte 8 of
// an entry, where its data size and then its file offset sit as little-endian 32-bit values; for
// entry 2 the size lies at 6 + 2 * 16 + 8 = 46.
constexpr int kDirectoryEntrySize = 16;
constexpr int kIconHeaderSize = 6;
// write() caps sides at this value, and a side of 256 goes into the one-byte directory field as 0,
// since 256 % 256 = 0.
constexpr int kPngEntrySide = 256; // entries this large are stored as PNG

// One directory entry: where its data sits and how large it is, plus width, height and depth,
// which measureEntry fills in from the entry's own header. The png flag decides which decoder
// read() hands the entry to.
struct Entry {
    qint64 offset = 0;
    qint64 size = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    bool png = false;
};

// The size check keeps memcmp from reading past an entry shorter than the eight-byte PNG
// signature.
bool isPng(const quint8 *p, qint64 size)
{
    return size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0;
}

// The entry's real size and depth, from its own header rather than the directory, which often
// lies about depth.
bool measureEntry(const QByteArray &data, Entry &e)
{
    // The reader is bounded by the entry's size, so a header that is cut short sets its failed
    // flag instead of reading into the next entry, and the final check then rejects the entry.
    ByteReader r(reinterpret_cast<const quint8 *>(data.constData()) + e.offset, e.size);
    if (isPng(r.peek(8), e.size)) {
        e.png = true;
        // Offset 16 skips the signature (8 bytes) and the IHDR chunk's length and type (4 each),
        // which lands on IHDR's big-endian width and height.
        r.seek(16);
        e.width = int(r.u32be());
        e.height = int(r.u32be());
        const int bitDepth = r.u8();
        const int colorType = r.u8();
        // Channels per PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. Types
        // 1 and 5 give 0, and types above 6 count as one channel. Bit depth 8 with type 6 gives
        // depth 32.
        static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        e.depth = bitDepth * (colorType <= 6 ? channels[colorType] : 1);
    } else {
        const quint32 headerSize = r.u32le();
        // A 12-byte header has 16-bit sides; any other size is read with signed 32-bit sides. The
        // stored height covers both the colour rows and the mask rows, so it is halved: 64 gives
        // 32.
        if (headerSize == 12) {
            e.width = r.u16le();
            e.height = r.u16le() / 2;
            r.skip(2);
        } else {
            e.width = r.s32le();
            e.height = r.s32le() / 2;
            r.skip(2);
        }
        e.depth = r.u16le();
    }
    return !r.failed() && e.width > 0 && e.height > 0;
}

// Applies the AND mask (1 = transparent) that follows the colour rows, where the entry needs it:
// 32-bit entries use their own alpha unless it is all zero. False when a needed mask is cut off.
bool applyMask(QImage &bitmap, const quint8 *mask, qint64 maskSize, bool topDown)
{
    // When a 32-bit entry has visible alpha, that alpha is kept and the mask is ignored.
    if (bitmap.format() == QImage::Format_ARGB32 && HasVisibleAlpha(bitmap))
        return true;
    const qint64 stride = DibStride(bitmap.width(), 1);
    // rows counts the whole mask rows that the bytes after the colour data hold, capped at the
    // height. A negative maskSize counts as no rows.
    const qint64 rows = std::min<qint64>(bitmap.height(), std::max<qint64>(0, maskSize) / stride);
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    bool anyTransparent = false;
    for (int y = 0; y < masked.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(masked.scanLine(y));
        // The mask rows use the same row order as the colour rows, so a bottom-up entry reads its
        // first image row from the last mask row.
        const qint64 stored = topDown ? y : masked.height() - 1 - y;
        for (int x = 0; x < masked.width(); ++x) {
            // Pixels past the stored mask rows count as opaque. Transparent pixels keep their RGB
            // with alpha set to zero, and every other pixel is forced to full alpha.
            const bool transparent = stored < rows && PackedIndex(mask + stored * stride, x, 1);
            out[x] = transparent ? (out[x] & 0x00FFFFFFu) : (out[x] | 0xFF000000u);
            anyTransparent |= transparent;
        }
    }
    // The masked copy replaces the bitmap only when some pixel became transparent. Otherwise a
    // 32-bit bitmap goes through OpaqueWhenAlphaIsEmpty, and other formats stay as decoded.
    if (anyTransparent || bitmap.format() == QImage::Format_ARGB32)
        bitmap = anyTransparent ? masked : OpaqueWhenAlphaIsEmpty(bitmap);
    // True only when the mask held a row for every colour row.
    return rows == bitmap.height();
}

IOResult readDibEntry(const QByteArray &data, const Entry &e, WorkImage &image, IOContext &context)
{
    const auto *base = reinterpret_cast<const quint8 *>(data.constData()) + e.offset;
    ByteReader r(base, e.size);
    DibInfo info;
    info.AlphaInRgb32 = true;
    if (const IOResult header = ReadDibHeader(r, -1, info); !header.ok())
        return header;
    // A stored height of 1 halves to 0, which is refused.
    info.Height /= 2; // the colour rows and the mask rows
    if (info.Height == 0)
        return IOResult::failed(QStringLiteral("Invalid icon height"));
    if (info.Compression == dibJpeg || info.Compression == dibPng)
        return IOResult::failed(QStringLiteral("Unsupported icon entry compression"));
    QImage bitmap;
    QString warning;
    // These bytes run from the end of the palette to the end of the entry and hold the colour rows
    // followed by the mask. DecodeDibPixels is given all of them.
    const qint64 pixelSize = e.size - info.PaletteEnd;
    if (const IOResult decoded = DecodeDibPixels(info, base + info.PaletteEnd, pixelSize, bitmap, warning, context);
        !decoded.ok())
        return decoded;
    const bool rle = info.Compression == dibRle8 || info.Compression == dibRle4;
    // colorBytes is the size of the uncompressed colour rows. The mask's position is therefore
    // only known for entries that are not RLE, and RLE entries keep whatever DecodeDibPixels
    // produced.
    const qint64 colorBytes = DibStride(info.Width, info.BitCount) * info.Height;
    // A decoding warning takes precedence over the mask warning; only one warning is reported.
    if (!rle && !applyMask(bitmap, base + info.PaletteEnd + colorBytes, pixelSize - colorBytes, info.TopDown) &&
        warning.isEmpty())
        warning = QStringLiteral("The icon mask is cut off; the missing part is left opaque");
    image.Bitmap = bitmap;
    // Paletted entries report their bit count as a single sample. Deeper entries report 8-bit
    // samples, four of them when the decoded bitmap carries alpha.
    image.Params.BitsPerSample = info.BitCount <= 8 ? info.BitCount : 8;
    image.Params.SamplesPerPixel = info.BitCount <= 8 ? 1 : bitmap.hasAlphaChannel() ? 4 : 3;
    return warning.isEmpty() ? IOResult::success() : IOResult::salvaged(warning);
}

// The image scaled to fit box with its aspect kept, centred on a transparent canvas.
QImage fitToBox(const QImage &argb, const QSize &box)
{
    // Scaling in premultiplied form keeps the colours of transparent pixels from bleeding into
    // edges. The result returns to straight ARGB32 for the mask and the encoders.
    const QImage scaled = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage canvas(box, QImage::Format_ARGB32);
    canvas.fill(0);
    // A 300x150 picture in a 64x64 box scales to 64x32, which gives left 0 and top 16. The rows
    // above and below it stay fully transparent.
    const int left = (box.width() - scaled.width()) / 2, top = (box.height() - scaled.height()) / 2;
    for (int y = 0; y < scaled.height(); ++y)
        std::memcpy(canvas.scanLine(top + y) + 4 * left, scaled.constScanLine(y), std::size_t(4 * scaled.width()));
    return canvas;
}

// AND mask rows, bottom-up: a set bit where the pixel is mostly transparent.
void appendMask(LittleEndianBuffer &out, const QImage &argb)
{
    const qint64 stride = DibStride(argb.width(), 1);
    for (int y = argb.height() - 1; y >= 0; --y) {
        // Each row starts zeroed, so opaque pixels need no write. A pixel with alpha 100 sets its
        // bit; alpha 128 or more leaves it clear.
        QByteArray row(stride, '\0');
        const auto *px = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(px[x]) < 128)
                SetPackedIndex(reinterpret_cast<quint8 *>(row.data()), x, 1, 1);
        out.raw(row);
    }
}

// One entry's data: a PNG for the largest sizes, else a DIB with its AND mask.
IOResult encodeEntry(const QImage &fitted, int bitCount, QByteArray &entry)
{
    IOContext quiet; // the caller reports progress per entry
    // write() caps sizes at 256 and fitToBox returns exactly the box size, so this only picks the
    // 256-pixel sides.
    if (fitted.width() >= kPngEntrySide || fitted.height() >= kPngEntrySide) {
        WorkImage png;
        png.Bitmap = fitted;
        MemorySink sink;
        const IOResult written = PngCodec().write(png, sink, quiet);
        entry = sink.bytes();
        return written;
    }
    LittleEndianBuffer out;
    QImage colors = fitted;
    QList<QRgb> palette;
    if (bitCount == 8) {
        // 8-bit entries are reduced to at most 256 colours and their table is padded to 256
        // entries. 32-bit entries keep an empty palette.
        colors = ConvertToPalette(fitted, 256).convertToFormat(QImage::Format_Indexed8);
        palette = PaddedColorTable(colors.colorTable(), 256);
    }
    // The header height is doubled because the stored height covers the colour rows and the mask
    // rows; read() halves it again.
    AppendInfoHeader(out, fitted.width(), 2 * fitted.height(), bitCount, dibRgb, 0, 0, 0, 0);
    AppendPalette(out, palette);
    if (!AppendDibRows(out, colors, bitCount, quiet))
        return IOResult::aborted();
    // The mask comes from fitted's alpha rather than from the reduced colours, so 8-bit and 32-bit
    // entries get the same mask.
    appendMask(out, fitted);
    entry = out.bytes();
    return IOResult::success();
}

// The icon directory's header: reserved 0, the resource kind (1 icon, 2 cursor), a count.
bool isIconDirectory(QByteArrayView head, quint16 kind)
{
    // Fewer than six bytes cannot hold the three 16-bit fields.
    if (head.size() < 6)
        return false;
    ByteReader r(head);
    // Each u16le call advances the reader, so the fields are read in order and evaluation stops at
    // the first mismatch. A count of zero is rejected.
    return r.u16le() == 0 && r.u16le() == kind && r.u16le() > 0;
}

bool isIcon(QByteArrayView head, QByteArrayView)
{
    return isIconDirectory(head, 1);
}

bool isCursor(QByteArrayView head, QByteArrayView)
{
    return isIconDirectory(head, 2);
}

// Icons and cursors share one header layout; isIcon and isCursor differ only in the kind value
// they test.
constexpr FileSignature kSignatures[] = {{ImageFileType::Ico, 6, 0, isIcon}, {ImageFileType::Cur, 6, 0, isCursor}};
constexpr const char *kScanned[] = {"ico", "cur"};
// Cursors can be read but not written: write() always puts kind 1 in the header.
constexpr const char *kWritten[] = {"ico"};

class IcoCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }
    bool canWrite() const override { return true; }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image,
                  IOContext &context) const override
    {
        ByteReader r(data);
        const quint16 reserved = r.u16le(), kind = r.u16le(), count = r.u16le();
        // r.failed() catches files shorter than the six header bytes.
        if (r.failed() || reserved != 0 || (kind != 1 && kind != 2) || count == 0)
            return IOResult::cannotOpen(QStringLiteral("Not an icon or cursor file"));
        // The largest entry wins, then the deepest; entries outside the file are passed over.
        Entry best;
        bool found = false;
        for (int i = 0; i < count; ++i) {
            // A failed seek ends the scan, because every later directory entry would lie further
            // out.
            if (!r.seek(kIconHeaderSize + qint64(i) * kDirectoryEntrySize + 8))
                break;
            Entry e;
            e.size = r.u32le();
            e.offset = r.u32le();
            // An entry must start after the header and lie wholly within the data. measureEntry
            // then rejects entries whose own header is unreadable or gives sides that are not
            // positive.
            if (r.failed() || e.offset < kIconHeaderSize || e.size <= 0 || e.offset + e.size > data.size() ||
                !measureEntry(data, e))
                continue;
            // The qint64 products keep large PNG sides from overflowing. A 256x256 8-bit entry
            // (65536) beats a 48x48 32-bit one (2304), so depth only breaks ties. On a full tie
            // the earlier entry stays.
            const qint64 area = qint64(e.width) * e.height, bestArea = qint64(best.width) * best.height;
            if (!found || area > bestArea || (area == bestArea && e.depth > best.depth)) {
                best = e;
                found = true;
            }
        }
        if (!found)
            return IOResult::failed(QStringLiteral("The icon has no readable entry"));

        IOResult result;
        if (best.png) {
            // fromRawData wraps the entry's bytes without copying them; data is held by the caller
            // for the whole call.
            const QByteArray png = QByteArray::fromRawData(data.constData() + best.offset, best.size);
            result = PngCodec().read(png, options, image, context);
        } else {
            result = readDibEntry(data, best, image, context);
        }
        if (result.ok()) {
            // These parameters are only set on success. ImageCount is 1 because only the chosen
            // entry is decoded.
            image.Params.FileType = kind == 2 ? ImageFileType::Cur : ImageFileType::Ico;
            image.Params.OriginalWidth = image.Bitmap.width();
            image.Params.OriginalHeight = image.Bitmap.height();
            image.Params.ImageCount = 1;
        }
        return result;
    }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        if (image.Bitmap.isNull())
            return IOResult::failed(QStringLiteral("No image to write"));
        const QImage source = image.Bitmap.convertToFormat(QImage::Format_ARGB32);
        QList<QSize> sizes;
        QList<int> bitCounts;
        // Sizes from Params.Ico are used in order up to the first empty one, each capped at 256
        // per side. A BitCount of 8 or less gives an 8-bit entry, and any other value gives 32.
        for (std::size_t i = 0; i < image.Params.Ico.Sizes.size() && !image.Params.Ico.Sizes[i].isEmpty(); ++i) {
            sizes.append(image.Params.Ico.Sizes[i].boundedTo(QSize(kPngEntrySide, kPngEntrySide)));
            bitCounts.append(image.Params.Ico.BitCount[i] <= 8 ? 8 : 32);
        }
        if (sizes.isEmpty()) {
            // Every standard size the picture reaches, largest first, and always 16.
            for (int side : {256, 128, 64, 48, 32, 24})
                if (source.width() >= side || source.height() >= side) {
                    // A 100x60 picture gets 64, 48, 32, 24 and then 16.
                    sizes.append(QSize(side, side));
                    bitCounts.append(32);
                }
            sizes.append(QSize(16, 16));
            bitCounts.append(32);
        }

        QList<QByteArray> entries;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            QByteArray entry;
            const IOResult encoded = encodeEntry(fitToBox(source, sizes[i]), bitCounts[i], entry);
            if (!encoded.ok())
                return encoded;
            entries.append(entry);
            // Progress counts entries against twice their number, so encoding reports at most the
            // first half.
            if (!context.progress(i + 1, 2 * sizes.size()))
                return IOResult::aborted();
        }

        LittleEndianBuffer out;
        out.u16(0);
        out.u16(1);
        out.u16(int(entries.size()));
        // The first entry's data starts right after the header and the whole directory, and each
        // later offset adds the previous entry's size. With 3 entries the data begins at 6 + 48 =
        // 54.
        quint32 offset = quint32(kIconHeaderSize + kDirectoryEntrySize * entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            out.u8(sizes[i].width() % 256); // 0 means 256
            out.u8(sizes[i].height() % 256);
            out.u8(0); // colour count: 0 for 256 colours and more
            out.u8(0);
            // One colour plane.
            out.u16(1);
            const bool png = sizes[i].width() >= kPngEntrySide || sizes[i].height() >= kPngEntrySide;
            // PNG entries are listed as 32-bit whatever bitCounts asked for, because encodeEntry
            // writes them from the ARGB32 picture. This test matches encodeEntry's.
            out.u16(png ? 32 : bitCounts[i]);
            out.u32(quint32(entries[i].size()));
            out.u32(offset);
            offset += quint32(entries[i].size());
        }
        for (const QByteArray &entry : entries)
            out.raw(entry);
        return WriteEncodedFile(out.bytes(), sink, context);
    }
};

} // namespace

// One shared instance that holds no state, built on first use.
const ImageCodec &IcoCodec()
{
    static const IcoCodecImpl codec;
    return codec;
}
