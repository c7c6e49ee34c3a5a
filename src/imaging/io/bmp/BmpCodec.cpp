// BMP files: Windows and OS/2 bitmaps, read and written by our own code.
#include "imaging/io/Codecs.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/bmp/BitmapHelpers.h"
#include "imaging/io/bmp/BmpRle.h"
#include "imaging/io/bmp/Dib.h"
#include "imaging/io/bmp/LittleEndianBuffer.h"

namespace {

// The size of the BITMAPFILEHEADER, and also of the header of an OS/2 bitmap array that comes
// before the first bitmap.
constexpr int kFileHeaderSize = 14;
constexpr quint32 kV5HeaderSize = 124;

// The value is read little-endian, so 0x4D42 corresponds to the bytes "BM".
bool knownFileMagic(quint16 magic)
{
    // BM (Windows), and the OS/2 kinds found inside bitmap arrays: CI, CP, IC, PT.
    return magic == 0x4D42 || magic == 0x4943 || magic == 0x5043 || magic == 0x4349 || magic == 0x5450;
}

// A BMP that wraps a JPEG or PNG stream: decode the stream itself, nothing else.
IOResult readEmbedded(const QByteArray &data, qint64 offset, const ReadOptions &options, WorkImage &image,
                      IOContext &context)
{
    // fromRawData does not copy the bytes, so the view stays valid only while data is alive, which
    // holds for the whole call.
    const QByteArray stream = QByteArray::fromRawData(data.constData() + offset, data.size() - offset);
    // Only JPEG and PNG are accepted, so a BMP cannot nest another BMP through this path.
    const ImageFileType type = DetectImageFileType(stream);
    if (type != ImageFileType::Jpeg && type != ImageFileType::Png)
        return IOResult::failed(QStringLiteral("The embedded JPEG or PNG stream is not readable"));
    WorkImage inner;
    const IOResult result = LoadImageData(stream, options, inner, context);
    if (!result.ok())
        return result;
    // Only the bitmap, the original size and the depth are taken from the inner read. FileType and
    // dpi stay as read from the BMP header.
    image.Bitmap = inner.Bitmap;
    image.Params.OriginalWidth = inner.Params.OriginalWidth;
    image.Params.OriginalHeight = inner.Params.OriginalHeight;
    image.Params.BitsPerSample = inner.Params.BitsPerSample;
    image.Params.SamplesPerPixel = inner.Params.SamplesPerPixel;
    return result;
}

// "BM" with a plausible info header size, or an OS/2 bitmap array ("BA").
bool isBmp(QByteArrayView head, QByteArrayView)
{
    // A bitmap array only needs its 14-byte header here; read then skips it.
    if (HasBytesAt(head, 0, "BA", 2))
        return head.size() >= kFileHeaderSize;
    if (!HasBytesAt(head, 0, "BM", 2) || head.size() < kFileHeaderSize + 4)
        return false;
    ByteReader r(head);
    r.seek(kFileHeaderSize);
    // The info header size sits just after the 14-byte file header, so a "BM" head needs 18 bytes
    // before it can be checked.
    const quint32 headerSize = r.u32le();
    return headerSize >= 12 && headerSize <= 256;
}

// The signature needs the same 18 bytes that isBmp reads.
constexpr FileSignature kSignatures[] = {{ImageFileType::Bmp, kFileHeaderSize + 4, 0, isBmp}};
constexpr const char *kScanned[] = {"bmp"};
constexpr const char *kWritten[] = {"bmp"};

class BmpCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }
    bool canWrite() const override { return true; }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image,
                  IOContext &context) const override
    {
        ByteReader r(data);
        // An OS/2 bitmap array holds several bitmaps; the first one is what we show.
        const qint64 base = data.startsWith("BA") ? kFileHeaderSize : 0;
        // For "BA" files, reading starts at the first embedded file header.
        r.seek(base);
        const quint16 magic = r.u16le();
        const qint64 fileSize = r.u32le();
        // The two reserved 16-bit fields are skipped.
        r.skip(4);
        const qint64 pixelOffset = r.u32le();
        // The ByteReader's failure flag covers all four reads, so a head shorter than 14 bytes is
        // refused as not being a BMP.
        if (r.failed() || !knownFileMagic(magic))
            return IOResult::cannotOpen(QStringLiteral("Not a BMP file"));
        DibInfo info;
        if (const IOResult header = ReadDibHeader(r, pixelOffset, info); !header.ok())
            return header;
        // The pixels must start inside the data and not before the end of the palette as declared.
        // Otherwise palette bytes would be decoded as pixels.
        if (pixelOffset > data.size() || pixelOffset < info.PaletteEnd)
            return IOResult::failed(QStringLiteral("Invalid pixel data offset %1").arg(pixelOffset));

        image.Params.FileType = ImageFileType::Bmp;
        image.Params.ImageCount = 1;
        image.Params.DpiX = info.DpiX;
        image.Params.DpiY = info.DpiY;
        // Embedded streams bypass the DIB decoder entirely, and the fields set above are kept.
        if (info.Compression == dibJpeg || info.Compression == dibPng)
            return readEmbedded(data, pixelOffset, options, image, context);

        QString warning;
        QImage bitmap;
        const auto *pixels = reinterpret_cast<const quint8 *>(data.constData()) + pixelOffset;
        const IOResult decoded = DecodeDibPixels(info, pixels, data.size() - pixelOffset, bitmap, warning, context);
        if (!decoded.ok())
            return decoded;
        // The declared sizes are only checked: decoding relies on the dimensions and the data.
        const qint64 available = data.size() - pixelOffset;
        // The shortness warning is only used when the decoder had nothing more important to
        // report.
        if (warning.isEmpty() && (fileSize > data.size() || qint64(info.ImageSize) > available))
            warning = QStringLiteral("The file is shorter than its header says");
        // An ARGB32 bitmap whose alpha is all zero is stored as opaque RGB32.
        image.Bitmap = OpaqueWhenAlphaIsEmpty(bitmap);
        image.Params.OriginalWidth = info.Width;
        image.Params.OriginalHeight = info.Height;
        // 16-bit files report 5 bits per sample, the usual 5-5-5 split; 24 and 32-bit files report
        // 8.
        image.Params.BitsPerSample = info.BitCount <= 8 ? info.BitCount : info.BitCount == 16 ? 5 : 8;
        // Samples are worked out after the alpha test, so a 32-bit file with empty alpha reports
        // 3.
        image.Params.SamplesPerPixel = info.BitCount <= 8 ? 1 : image.Bitmap.hasAlphaChannel() ? 4 : 3;
        return warning.isEmpty() ? IOResult::success() : IOResult::salvaged(warning);
    }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        // Any QImage format is first mapped onto one of the five canonical ones; RGB32 then falls
        // to the default of 24 bits.
        QImage bitmap = CanonicalBitmap(image.Bitmap);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("No image to write"));
        int bits = 24;
        QList<QRgb> palette;
        switch (bitmap.format()) {
        case QImage::Format_Mono:
            bits = 1;
            palette = PaddedColorTable(bitmap.colorTable(), 2);
            break;
        case QImage::Format_Indexed8:
            palette = PaddedColorTable(bitmap.colorTable(), 1); // an empty table would read as 256 colours
            // Four bits are used only when the pipeline asked for them and at most 16 colours
            // exist. For example, ApplyColorMode code 2 gives 16 colours with BitsPerSample 4.
            bits = image.Params.BitsPerSample == 4 && palette.size() <= 16 ? 4 : 8;
            break;
        case QImage::Format_Grayscale8:
            bits = 8;
            // Grayscale has no colour table, so a 256-entry grey ramp stands in for one.
            for (int i = 0; i < 256; ++i)
                palette.append(qRgb(i, i, i));
            break;
        case QImage::Format_ARGB32: bits = 32; break;
        default: break;
        }
        // RLE applies only to 4 and 8-bit indexed output; for other depths the compression flag is
        // ignored.
        const bool rle = image.Params.Bmp.Compression == 1 && (bits == 8 || bits == 4);
        // 32-bit output uses bit fields so that a V5 header can state an alpha mask. Palettes and
        // 24-bit colour use plain RGB.
        const quint32 compression = rle ? (bits == 8 ? dibRle8 : dibRle4) : bits == 32 ? dibBitfields : dibRgb;

        LittleEndianBuffer out;
        out.u8('B');
        out.u8('M');
        // This and the pixel-offset field are written as placeholders and patched once their
        // values are known.
        out.u32(0); // file size, set below
        out.u32(0);
        out.u32(0); // pixel offset, set below
        const qsizetype headerStart = out.size();
        // An image size of 0 is written here and patched after the pixels have been encoded.
        AppendInfoHeader(out, bitmap.width(), bitmap.height(), bits, compression, 0, image.Params.DpiX,
                         image.Params.DpiY, int(palette.size()));
        if (bits == 32) {
            // A V5 header whose masks say where alpha lives, so that readers keep it.
            out.patch32(headerStart, kV5HeaderSize);
            out.u32(0x00FF0000);
            out.u32(0x0000FF00);
            out.u32(0x000000FF);
            out.u32(0xFF000000);
            out.u32(0x73524742); // 'sRGB'
            out.zeros(36 + 12);  // endpoints and gamma, unused with sRGB
            out.u32(4);          // LCS_GM_IMAGES
            out.zeros(12);       // no profile
        }
        // Only the palettized depths pass a non-empty palette, and it is written after the header,
        // V5 or not.
        AppendPalette(out, palette);
        const qsizetype pixelOffset = out.size();
        // The offset is known once the palette has been appended; it is stored at byte 10 of the
        // file header.
        out.patch32(10, quint32(pixelOffset));
        const bool complete = rle ? AppendRlePixels(out, bitmap, bits == 4, context)
                                  : AppendDibRows(out, bitmap, bits, context);
        // The encoders return false only when progress asked them to stop.
        if (!complete)
            return IOResult::aborted();
        // The total size goes at byte 2, and the pixel byte count at offset 20 of the info header,
        // its image-size field.
        out.patch32(2, quint32(out.size()));
        out.patch32(headerStart + 20, quint32(out.size() - pixelOffset));
        // The encoders reported progress up to half; WriteEncodedFile reports the rest.
        return WriteEncodedFile(out.bytes(), sink, context);
    }
};

} // namespace

const ImageCodec &BmpCodec()
{
    // A single stateless codec instance is shared by all callers.
    static const BmpCodecImpl codec;
    return codec;
}
