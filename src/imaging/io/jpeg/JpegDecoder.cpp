#include "imaging/io/jpeg/JpegDecoder.h"

#include "imaging/io/PixelBudget.h"
#include "imaging/io/jpeg/JpegErrors.h"
#include "imaging/io/jpeg/JpegMetadata.h"
#include "imaging/io/jpeg/JpegProgress.h"
#include "imaging/io/metadata/Exif.h"

#include <utility>
#include <vector>

namespace {

struct DecompressObject {
    jpeg_decompress_struct cinfo{};
    ~DecompressObject() { jpeg_destroy_decompress(&cinfo); }
};

// Adobe applications store CMYK inverted (0 = full ink) and say so with their APP14 marker.
void cmykToRgb32(const JSAMPLE *cmyk, QRgb *out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

double dpiOf(UINT16 density, UINT8 unit)
{
    return unit == 2 ? density * 2.54 : double(density);
}

// JFIF density in dots per inch or per centimetre, else the EXIF resolution.
void readResolution(const jpeg_decompress_struct &cinfo, const QByteArray &exif, IOParams &params)
{
    if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2) && cinfo.X_density > 0 &&
        cinfo.Y_density > 0) {
        params.DpiX = dpiOf(cinfo.X_density, cinfo.density_unit);
        params.DpiY = dpiOf(cinfo.Y_density, cinfo.density_unit);
        return;
    }
    double x = 0, y = 0;
    if (ExifResolution(exif, x, y)) {
        params.DpiX = x;
        params.DpiY = y;
    }
}

IOResult headerError(const JpegErrorManager &errors, const QByteArray &data)
{
    if (errors.pub.msg_code == JERR_BAD_PRECISION)
        return IOResult::cannotOpen(QStringLiteral("JPEG files with 12 or 16 bits per sample cannot be read"));
    if (!data.startsWith("\xFF\xD8"))
        return IOResult::cannotOpen(QStringLiteral("Not a JPEG file"));
    return IOResult::failed(QStringLiteral("Damaged JPEG header: %1").arg(JpegErrorMessage(errors)));
}

// The DCT scale denominator (8, 4, 2, else 1) of the smallest decode of a stored size whose
// sides are both at least minimum (minimum in stored terms); 1 when minimum is empty.
//
// Only these four of libjpeg's M/8 scales: for 3/8, 5/8, 6/8 and 7/8 libjpeg-turbo has no SIMD
// inverse transform, and 5/8 to 7/8 decode slower than the full size does. The scaled transform
// drops the frequencies the smaller size cannot hold, so a decode of just the minimum is
// already filtered: the resampler that follows need not have pixels to spare.
int scaleDenominator(QSize stored, QSize minimum)
{
    if (minimum.isEmpty())
        return 1;
    for (const int denominator : {8, 4, 2}) {
        const int width = (stored.width() + denominator - 1) / denominator;
        const int height = (stored.height() + denominator - 1) / denominator;
        if (width >= minimum.width() && height >= minimum.height())
            return denominator;
    }
    return 1;
}

} // namespace

IOResult DecodeJpeg(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context)
{
    JpegErrorManager errors;
    JpegProgressMonitor monitor;
    DecompressObject object;
    jpeg_decompress_struct &cinfo = object.cinfo;
    cinfo.err = InstallJpegErrorManager(errors);
    jpeg_create_decompress(&cinfo);
    InstallJpegProgressMonitor(reinterpret_cast<j_common_ptr>(&cinfo), monitor, context);

    const bool headerRead = RunGuarded(errors, [&] {
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
        jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&cinfo, JPEG_APP0 + 13, 0xFFFF);
        jpeg_read_header(&cinfo, TRUE);
    });
    if (monitor.aborted)
        return IOResult::aborted();
    if (!headerRead)
        return headerError(errors, data);

    JpegMetadata metadata = MetadataFromMarkers(cinfo.marker_list);
    const int orientation = options.ApplyExifOrientation ? ExifOrientation(metadata.exif) : 1;
    const bool turned = orientation >= 5; // orientations 5..8 exchange width and height
    const QSize stored(int(cinfo.image_width), int(cinfo.image_height));
    const QSize asked = options.MinimumSizeFor ? options.MinimumSizeFor(turned ? stored.transposed() : stored)
                                               : options.MinimumSize;
    const QSize minimum = turned ? asked.transposed() : asked;

    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(scaleDenominator(stored, minimum));
    cinfo.out_color_space = grey ? JCS_GRAYSCALE
                            : cmyk ? JCS_CMYK
                                   : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    if (!RunGuarded(errors, [&] { jpeg_calc_output_dimensions(&cinfo); }))
        return IOResult::failed(JpegErrorMessage(errors));
    // Nothing is allocated before this: a picture of too many pixels is refused even when it would
    // be decoded smaller, and a read ahead weighs the picture it will hold.
    const IOResult budget =
        CheckPixelBudget(cinfo.image_width, cinfo.image_height, cinfo.output_width, cinfo.output_height);
    if (!budget.ok())
        return budget;

    QImage bitmap(int(cinfo.output_width), int(cinfo.output_height), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (bitmap.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory for the picture"));
    std::vector<JSAMPLE> cmykRow(cmyk ? std::size_t(cinfo.output_width) * 4 : 0);
    const bool invertedCmyk = cinfo.saw_Adobe_marker;

    const bool decoded = RunGuarded(errors, [&] {
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            const int row = int(cinfo.output_scanline);
            JSAMPROW line = cmyk ? cmykRow.data() : bitmap.scanLine(row);
            if (jpeg_read_scanlines(&cinfo, &line, 1) != 1)
                break; // cannot happen with a memory source; guards the loop all the same
            if (cmyk)
                cmykToRgb32(cmykRow.data(), reinterpret_cast<QRgb *>(bitmap.scanLine(row)), bitmap.width(), invertedCmyk);
        }
        jpeg_finish_decompress(&cinfo);
    });
    if (monitor.aborted)
        return IOResult::aborted();
    if (!decoded) {
        if (monitor.tooManyScans)
            return IOResult::failed(QStringLiteral("The JPEG file has too many progressive scans"));
        return IOResult::failed(QStringLiteral("Damaged JPEG data: %1").arg(JpegErrorMessage(errors)));
    }

    IOParams &params = image.Params;
    params.OriginalWidth = turned ? stored.height() : stored.width();
    params.OriginalHeight = turned ? stored.width() : stored.height();
    params.ReducedOnLoad = cinfo.scale_denom > 1;
    params.BitsPerSample = cinfo.data_precision;
    params.SamplesPerPixel = cinfo.num_components;
    params.ImageCount = 1;
    readResolution(cinfo, metadata.exif, params);
    if (turned)
        std::swap(params.DpiX, params.DpiY);
    params.Exif = orientation != 1 ? ExifMarkedUpright(metadata.exif) : std::move(metadata.exif);
    params.Xmp = std::move(metadata.xmp);
    params.Iptc = std::move(metadata.iptc);
    image.Bitmap = orientation != 1 ? ApplyExifOrientation(bitmap, orientation) : std::move(bitmap);

    if (!context.progress(100))
        return IOResult::aborted();
    if (errors.warnings > 0)
        return IOResult::salvaged(QStringLiteral("The JPEG file is damaged: %1").arg(JpegWarningMessage(errors)));
    return IOResult::success();
}
