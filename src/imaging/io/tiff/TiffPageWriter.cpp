/*
 * Writes one page of a TIFF that is being written. The bitmap is first brought into a format the
 * chosen compression can store, that format picks a sample layout, and the layout decides both the
 * tags on the directory and how each row is packed. The order of calls matters because libtiff
 * builds one directory at a time: the EXIF and GPS directories come first, then the page's image
 * fields and metadata, then the scanlines, and finally TIFFWriteDirectory closes the page.
 * pageStarted stays true from the first tag set until that directory is written.
 */
#include "imaging/io/tiff/TiffPageWriter.h"

#include "imaging/io/metadata/Exif.h"
#include "imaging/io/tiff/SampleRows.h"
#include "imaging/io/tiff/TiffMetadata.h"
#include "imaging/proc/ColorReduction.h"

#include <algorithm>
#include <vector>

namespace {

// The four fax codes, the only ones stored as 1-bit white-is-zero pages.
bool isCcitt(int code)
{
    return code == tiffCcittRle || code == tiffG3OneD || code == tiffG3TwoD || code == tiffG4;
}

// Both JPEG codes are written alike, as new-style JPEG (see libtiffCompression).
bool isJpeg(int code)
{
    return code == tiffOldJpeg || code == tiffJpeg;
}

// The bitmap in the format the page stores: 1 bit for the fax codes, no palette or bilevel for
// JPEG, otherwise the depth the bitmap's format asks for.
QImage storedBitmap(const QImage &bitmap, int code)
{
    const QImage::Format format = bitmap.format();
    const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    if (isCcitt(code))
        return mono ? bitmap.convertToFormat(QImage::Format_Mono) : ConvertToPalette(bitmap, 2);
    if (isJpeg(code)) {
        // JPEG has no palette or bilevel form: grey of either depth, mono, and indexed bitmaps
        // whose palette PaletteIsGray accepts become 8-bit grey, and everything else becomes
        // RGB32.
        const bool grey = format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16 || mono
            || (format == QImage::Format_Indexed8 && PaletteIsGray(bitmap));
        return bitmap.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    }
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return bitmap;
    case QImage::Format_MonoLSB:
        return bitmap.convertToFormat(QImage::Format_Mono);
    case QImage::Format_Grayscale16:
        return bitmap.convertToFormat(QImage::Format_Grayscale8);
    // Any other format becomes ARGB32 or RGB32, depending on alpha, so layoutOf only ever sees the
    // formats kept above.
    default:
        return bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

// Index4 is chosen only when 4 bits are asked for and the palette fits in 16 entries; 20 colours
// with 4 bits requested still gives Index8.
SampleLayout layoutOf(const QImage &bitmap, int bitsPerSample)
{
    switch (bitmap.format()) {
    case QImage::Format_Mono:
        return SampleLayout::Bilevel;
    case QImage::Format_Indexed8:
        return bitsPerSample == 4 && bitmap.colorCount() <= 16 ? SampleLayout::Index4 : SampleLayout::Index8;
    case QImage::Format_Grayscale8:
        return SampleLayout::Gray8;
    case QImage::Format_ARGB32:
        return SampleLayout::Rgba8;
    default:
        return SampleLayout::Rgb8;
    }
}

uint16_t libtiffCompression(int code)
{
    switch (code) {
    case tiffCcittRle: return COMPRESSION_CCITTRLE;
    case tiffG3OneD:
    case tiffG3TwoD: return COMPRESSION_CCITTFAX3;
    case tiffG4: return COMPRESSION_CCITTFAX4;
    case tiffLzw: return COMPRESSION_LZW;
    case tiffOldJpeg:
    case tiffJpeg: return COMPRESSION_JPEG; // libtiff cannot write old-style JPEG
    case tiffPackBits: return COMPRESSION_PACKBITS;
    case tiffZip: return COMPRESSION_ADOBE_DEFLATE;
    case tiffDeflate: return COMPRESSION_DEFLATE;
    // Unknown codes write the page uncompressed.
    default: return COMPRESSION_NONE;
    }
}

void setColourMap(TIFF *tiff, const QImage &bitmap, int bits)
{
    // A TIFF colour map needs exactly 1 << bits entries of 16-bit values. Multiplying by 257
    // spreads 0..255 over 0..65535 (255 becomes 65535, 128 becomes 32896), and entries beyond the
    // colour table stay black.
    const int entries = 1 << bits;
    std::vector<uint16_t> red(entries, 0), green(entries, 0), blue(entries, 0);
    const QList<QRgb> table = bitmap.colorTable();
    for (int i = 0; i < entries && i < table.size(); ++i) {
        red[i] = uint16_t(qRed(table[i]) * 257);
        green[i] = uint16_t(qGreen(table[i]) * 257);
        blue[i] = uint16_t(qBlue(table[i]) * 257);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

// Sets every field of the page but the metadata. Returns whether the rows are to be inverted
// (bilevel pages are stored with the colour that is white as the photometric says).
bool setImageFields(TIFF *tiff, const QImage &bitmap, SampleLayout layout, const IOParams &params)
{
    const int code = params.Tiff.Compression;
    const uint16_t compression = libtiffCompression(code);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.height()));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    bool invert = false;
    switch (layout) {
    case SampleLayout::Bilevel:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // Fax pages are white-is-zero by custom; others black-is-zero. The bits follow.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, isCcitt(code) ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        // For a fax page (white-is-zero), a bitmap whose 0 bit is dark must be inverted; for any
        // other page (black-is-zero), one whose 0 bit is light must be.
        invert = MonoZeroIsDark(bitmap) == isCcitt(code);
        break;
    case SampleLayout::Index4:
    case SampleLayout::Index8: {
        const int bits = layout == SampleLayout::Index4 ? 4 : 8;
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        setColourMap(tiff, bitmap, bits);
        break;
    }
    case SampleLayout::Gray8:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        break;
    case SampleLayout::Rgb8:
    case SampleLayout::Rgba8:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout == SampleLayout::Rgba8 ? 4 : 3);
        // With JPEG this is only reached as Rgb8, because storedBitmap gives JPEG no alpha.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, isJpeg(code) ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
        if (layout == SampleLayout::Rgba8) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        break;
    }
    const bool continuousTone = layout == SampleLayout::Gray8 || layout == SampleLayout::Rgb8 || layout == SampleLayout::Rgba8;
    // Horizontal differencing only helps LZW on continuous-tone samples, so palette indices and
    // 1-bit rows get no predictor.
    if (compression == COMPRESSION_LZW && continuousTone)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (compression == COMPRESSION_JPEG) {
        // Out-of-range settings are clamped to libtiff's valid range rather than rejected; the
        // same holds for the zip level below.
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, std::clamp(params.Tiff.JpegQuality, 1, 100));
        if (layout == SampleLayout::Rgb8)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB); // libtiff converts to YCbCr
    }
    if (compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, std::clamp(params.Tiff.ZipCompression, 1, 9));
    if (code == tiffG3TwoD)
        TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    // Passing 0 lets libtiff pick the rows per strip from the fields set above, so this must come
    // after them.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // Resolution tags are written only when both values are positive; otherwise the page has none.
    if (params.DpiX > 0 && params.DpiY > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, params.DpiX);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, params.DpiY);
    }
    return invert;
}

} // namespace

IOResult WriteTiffPage(TiffHandle &handle, const WorkImage &image, IOContext &context, bool &pageStarted)
{
    // Early returns before any tag is set leave pageStarted false.
    pageStarted = false;
    TIFF *tiff = handle.tiff();
    if (!tiff)
        return IOResult::failed(handle.firstError(QStringLiteral("Cannot start the TIFF file")));
    if (image.Bitmap.isNull())
        return IOResult::failed(QStringLiteral("No image to write"));
    const IOParams &params = image.Params;
    // The conversion comes before layoutOf, which reads the stored format.
    const QImage bitmap = storedBitmap(image.Bitmap, params.Tiff.Compression);
    const SampleLayout layout = layoutOf(bitmap, params.BitsPerSample);

    pageStarted = true;
    // libtiff can report errors through the handle without failing the call, so the count is
    // compared again once the directory is written.
    const int errorsBefore = handle.errorCount();
    const QByteArray exif = ExifForSavedImage(params.Exif, bitmap, params.UpdateExifThumbnail);
    // This must run before any page field is set: these directories are complete before the page's
    // own one begins, and their offsets go onto the page at SetTiffMetadataFields.
    const TiffExifDirectories exifDirectories = WriteTiffExifDirectories(tiff, exif);
    const bool invert = setImageFields(tiff, bitmap, layout, params);
    SetTiffMetadataFields(tiff, params, exif, exifDirectories);

    // One buffer is reused for every row, sized for the layout's packed width.
    std::vector<uchar> row(std::size_t(PackedRowBytes(layout, bitmap.width())));
    for (int y = 0; y < bitmap.height(); ++y) {
        // Stopping here leaves pageStarted true, with an unfinished directory on the handle.
        if (!context.progress(y, bitmap.height()))
            return IOResult::aborted();
        PackRow(bitmap, y, layout, invert, row.data());
        // Rows are written strictly in order of y; a negative return means libtiff failed.
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
            return IOResult::failed(handle.firstError(QStringLiteral("Cannot write the TIFF image data")));
    }
    if (!TIFFWriteDirectory(tiff) || handle.errorCount() != errorsBefore)
        return IOResult::failed(handle.firstError(QStringLiteral("Cannot write the TIFF directory")));
    pageStarted = false;
    static_cast<void>(context.progress(100)); // the page is complete: nothing left to stop
    return IOResult::success();
}
