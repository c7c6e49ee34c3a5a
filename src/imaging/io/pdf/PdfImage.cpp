/*
 * Turns a bitmap into the dictionary entries and data of a PDF image XObject. EncodePdfImage picks
 * the path by compression code. JPEG re-encodes through the JPEG codec and reads the component
 * count back from the result. CCITT fax and LZW reuse the TIFF strip encoder. Run length and no
 * compression pack the rows here. Before every non-JPEG path, prepare() reduces the bitmap to one
 * of four layouts, and that layout decides the colour space and the bits per component written
 * into the dictionary.
 */
#include "imaging/io/pdf/PdfImage.h"

#include "imaging/io/Codecs.h"
#include "imaging/io/pdf/RunLengthEncoder.h"
#include "imaging/io/tiff/SampleRows.h"
#include "imaging/io/tiff/TiffStripEncoder.h"
#include "imaging/proc/ColorReduction.h"

#include <algorithm>

#include <tiffio.h>

namespace {

// The bitmap in a form PDF stores directly, and its layout.
struct PreparedImage {
    QImage bitmap;
    SampleLayout layout = SampleLayout::Rgb8;
};

PreparedImage prepare(const QImage &bitmap, bool needsBilevel)
{
    const QImage::Format format = bitmap.format();
    // Fax coding needs one bit per pixel, so a bitmap that is not already mono is reduced to a
    // two-colour palette and then handled as Bilevel.
    if (needsBilevel && format != QImage::Format_Mono && format != QImage::Format_MonoLSB)
        return {ConvertToPalette(bitmap, 2), SampleLayout::Bilevel};
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // MonoLSB is turned into Mono so that the leftmost pixel is in each byte's high bit, the
        // order PDF packs samples in.
        return {bitmap.convertToFormat(QImage::Format_Mono), SampleLayout::Bilevel};
    case QImage::Format_Indexed8:
        return {bitmap, SampleLayout::Index8};
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        // 16-bit grey is reduced to 8 bits.
        return {bitmap.convertToFormat(QImage::Format_Grayscale8), SampleLayout::Gray8};
    default:
        // Every other format, alpha formats included, goes to RGB32, which is where alpha is
        // dropped.
        return {bitmap.convertToFormat(QImage::Format_RGB32), SampleLayout::Rgb8};
    }
}

QByteArray colourSpace(const PreparedImage &image)
{
    // The table's alpha is not written; only red, green and blue go into the lookup string.
    if (image.layout == SampleLayout::Index8) {
        const QList<QRgb> table = image.bitmap.colorTable();
        QByteArray lookup;
        for (QRgb colour : table) {
            lookup += char(qRed(colour));
            lookup += char(qGreen(colour));
            lookup += char(qBlue(colour));
        }
        // hival is the table size minus 1; for example, two entries give "[/Indexed /DeviceRGB 1
        // <rrggbbrrggbb>]". An empty table still yields a valid one-entry black palette: hival 0
        // and lookup 000000.
        return "[/Indexed /DeviceRGB " + QByteArray::number(std::max<qsizetype>(table.size(), 1) - 1) + " <"
            + (lookup.isEmpty() ? QByteArray("000000") : lookup.toHex()) + ">]";
    }
    return image.layout == SampleLayout::Rgb8 ? "/DeviceRGB" : "/DeviceGray";
}

// All rows packed one after another, as PDF image data without a filter. Bilevel rows store
// black as 0, as DeviceGray wants.
IOResult packedSamples(const PreparedImage &image, IOContext &context, QByteArray &out)
{
    // Rows are placed at rowBytes intervals, so out holds exactly height rows.
    const qsizetype rowBytes = PackedRowBytes(image.layout, image.bitmap.width());
    out.resize(rowBytes * image.bitmap.height());
    // Inverted only when 0 is not dark, so that black ends up as 0 bits.
    const bool invert = image.layout == SampleLayout::Bilevel && !MonoZeroIsDark(image.bitmap);
    for (int y = 0; y < image.bitmap.height(); ++y) {
        // Progress is checked before each row; a false return aborts with the rest of out left
        // unpacked.
        if (!context.progress(y, image.bitmap.height()))
            return IOResult::aborted();
        PackRow(image.bitmap, y, image.layout, invert, reinterpret_cast<uchar *>(out.data()) + rowBytes * y);
    }
    return IOResult::success();
}

// The number of colour components of a baseline or progressive JPEG, 0 when not found.
int jpegComponents(const QByteArray &jpeg)
{
    // Scans the marker segments that follow the first two bytes. Each segment is FF, the marker,
    // then a big-endian length that counts itself but not the marker. In a start-of-frame segment
    // the component count is at i + 9: after the marker, the length (2 bytes), the precision (1),
    // the height (2) and the width (2). i + 9 < size keeps that byte in range.
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        if (quint8(jpeg[i]) != 0xff)
            return 0;
        const quint8 marker = quint8(jpeg[i + 1]);
        // C4, C8 and CC share the range with the frame markers but carry no frame header, so they
        // are skipped.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return quint8(jpeg[i + 9]);
        // Example: a segment FF E0 00 10 moves i on by 2 + 16 = 18 bytes.
        i += 2 + ((quint8(jpeg[i + 2]) << 8) | quint8(jpeg[i + 3]));
    }
    return 0;
}

IOResult encodeJpeg(const QImage &bitmap, const PdfWriteParams &params, IOContext &context, PdfImageStream &stream)
{
    const QImage::Format format = bitmap.format();
    // Mono, grey and grey-palette sources become a one-component JPEG; all others become RGB.
    const bool grey = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
        || (format == QImage::Format_Indexed8 && PaletteIsGray(bitmap));
    WorkImage page;
    page.Bitmap = bitmap.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    page.Params.Jpeg.Quality = std::clamp(params.JpegQuality, 1, 100);
    MemorySink sink;
    if (IOResult written = JpegCodec().write(page, sink, context); !written.ok())
        return written;
    // The component count is read from the encoded bytes rather than assumed, so /ColorSpace
    // matches what the JPEG holds. Any count other than 1 or 3 is refused.
    const int components = jpegComponents(sink.bytes());
    if (components != 1 && components != 3)
        return IOResult::failed(QStringLiteral("The JPEG encoder gave unusable data"));
    stream.dictionary = "/ColorSpace " + QByteArray(components == 1 ? "/DeviceGray" : "/DeviceRGB")
        + " /BitsPerComponent 8 /Filter /DCTDecode";
    stream.data = sink.bytes();
    return IOResult::success();
}

} // namespace

IOResult EncodePdfImage(const QImage &bitmap, const PdfWriteParams &params, IOContext &context, PdfImageStream &stream)
{
    const QByteArray size = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(bitmap.width()) + " /Height "
        + QByteArray::number(bitmap.height()) + ' ';
    if (params.Compression == pdfJpeg) {
        IOResult result = encodeJpeg(bitmap, params, context, stream);
        // The size entries are prepended even on failure; addPage returns the failure without
        // using the stream.
        stream.dictionary.prepend(size);
        return result;
    }
    const bool fax = params.Compression == pdfG4 || params.Compression == pdfG3TwoD;
    // Fax forces a Bilevel layout; the other compressions keep the layout the bitmap's format
    // suggests.
    const PreparedImage image = prepare(bitmap, fax);
    const int bits = image.layout == SampleLayout::Bilevel ? 1 : 8;
    stream.dictionary = size + "/ColorSpace " + colourSpace(image) + " /BitsPerComponent " + QByteArray::number(bits);
    if (fax) {
        // Fax coding makes 0 bits white runs: store black as 1 and say so with BlackIs1 false.
        StripEncoding encoding;
        encoding.compression = params.Compression == pdfG4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3;
        encoding.group3Options = GROUP3OPT_2DENCODING;
        // 0 is inverted when it is dark, so black always ends up as 1 bits, as the comment above
        // requires.
        encoding.invertBits = MonoZeroIsDark(image.bitmap);
        // /K -1 declares Group 4; a positive /K declares Group 3 with two-dimensional lines, and
        // /EndOfLine true declares end-of-line codes in the data.
        const QByteArray k = params.Compression == pdfG4 ? "-1" : "2 /EndOfLine true";
        stream.dictionary += " /Filter /CCITTFaxDecode /DecodeParms << /K " + k + " /Columns "
            + QByteArray::number(bitmap.width()) + " /Rows " + QByteArray::number(bitmap.height()) + " /BlackIs1 false >>";
        return EncodeAsTiffStrip(image.bitmap, image.layout, encoding, context, stream.data);
    }
    if (params.Compression == pdfLzw) {
        // TIFF's LZW is PDF's LZWDecode with its default EarlyChange 1.
        StripEncoding encoding;
        encoding.compression = COMPRESSION_LZW;
        // Same inversion rule as packedSamples: bilevel black becomes 0 for DeviceGray. 8-bit
        // layouts are never inverted.
        encoding.invertBits = image.layout == SampleLayout::Bilevel && !MonoZeroIsDark(image.bitmap);
        stream.dictionary += " /Filter /LZWDecode";
        return EncodeAsTiffStrip(image.bitmap, image.layout, encoding, context, stream.data);
    }
    QByteArray samples;
    if (IOResult packed = packedSamples(image, context, samples); !packed.ok())
        return packed;
    // Any other compression code writes the packed samples without a filter.
    if (params.Compression == pdfRunLength) {
        stream.dictionary += " /Filter /RunLengthDecode";
        stream.data = RunLengthEncode(samples);
    } else {
        stream.data = samples;
    }
    return IOResult::success();
}
