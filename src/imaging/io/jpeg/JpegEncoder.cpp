/*
 * Compresses a QImage with libjpeg and streams the result into a ByteSink. EncodeJpeg first brings
 * the bitmap to 8-bit grey or 32-bit pixels. It then sets up a destination manager that flushes a
 * fixed buffer to the sink, applies the quality, smoothing, Huffman, progression and density
 * settings, writes the given markers, and feeds the image one scanline at a time. Each stage runs
 * under RunGuarded, so a libjpeg error ends that stage with a failed result. EncodeJpegBytes wraps
 * all of this for encoding into memory.
 */
#include "imaging/io/jpeg/JpegEncoder.h"

#include "imaging/io/jpeg/JpegErrors.h"
#include "imaging/io/jpeg/JpegProgress.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Streams libjpeg's output into a ByteSink through a fixed buffer.
struct SinkDestination {
    jpeg_destination_mgr pub;
    ByteSink *sink;
    JOCTET *buffer;
    std::size_t bufferSize;
};

void initDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<SinkDestination *>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->bufferSize;
}

// Called when the buffer is full: the whole buffer goes to the sink and is reused. A failed write
// raises a libjpeg error, which RunGuarded turns into a failed result.
boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<SinkDestination *>(cinfo->dest);
    if (!dest->sink->write(dest->buffer, dest->bufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->bufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<SinkDestination *>(cinfo->dest);
    // At the end only the used part is written: the buffer size minus the space still free.
    const std::size_t used = dest->bufferSize - dest->pub.free_in_buffer;
    if (used > 0 && !dest->sink->write(dest->buffer, used))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

bool hasOnlyGreyColors(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    // A palette image counts as grey only when its table is non-empty and every entry has equal
    // red, green and blue.
    return !table.isEmpty() && std::all_of(table.begin(), table.end(), [](QRgb c) { return qIsGray(c); });
}

// The bitmap in the layout libjpeg reads: 8-bit grey, or 32-bit pixels whose fourth byte is
// ignored. RGB32 and ARGB32 go through as they are.
QImage encodableBitmap(const QImage &image, bool &grey)
{
    // Only palette images with all-grey tables become Grayscale8; every other format is converted
    // to ARGB32.
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        grey = true;
        return image;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        grey = false;
        return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        grey = hasOnlyGreyColors(image);
        break;
    default:
        grey = false;
        break;
    }
    // ARGB32 keeps the colour values of transparent pixels; the fourth byte is then not read.
    return image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32);
}

UINT16 densityOf(double dpi)
{
    // Rounds to the nearest whole value and clamps it into the 16-bit JFIF field's range 1 to
    // 65535, so 300.4 gives 300 and 0.2 gives 1.
    return UINT16(std::clamp(std::lround(dpi), 1L, 65535L));
}

void setDensity(jpeg_compress_struct &cinfo, double dpiX, double dpiY)
{
    // When neither resolution is known, libjpeg's defaults stay. When only one is known it stands
    // in for the other, so 300 and 0 give 300 by 300.
    if (dpiX <= 0 && dpiY <= 0)
        return;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = densityOf(dpiX > 0 ? dpiX : dpiY);
    cinfo.Y_density = densityOf(dpiY > 0 ? dpiY : dpiX);
}

struct CompressObject {
    jpeg_compress_struct cinfo{};
    ~CompressObject() { jpeg_destroy_compress(&cinfo); }
};

} // namespace

IOResult EncodeJpeg(const QImage &source, const JpegEncodeSettings &settings, ByteSink &sink, IOContext &context)
{
    if (source.isNull())
        return IOResult::failed(QStringLiteral("There is no picture to save"));
    // A side beyond libjpeg's limit is refused before any conversion work is done.
    if (source.width() > JPEG_MAX_DIMENSION || source.height() > JPEG_MAX_DIMENSION)
        return IOResult::failed(QStringLiteral("The picture is too large for a JPEG file"));
    bool grey = false;
    const QImage image = encodableBitmap(source, grey);
    if (image.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory to convert the picture"));

    // buffer and destination are declared before object, so they are destroyed after
    // jpeg_destroy_compress has finished with them.
    std::vector<JOCTET> buffer(64 * 1024);
    SinkDestination destination{};
    destination.sink = &sink;
    destination.buffer = buffer.data();
    destination.bufferSize = buffer.size();
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = emptyOutputBuffer;
    destination.pub.term_destination = termDestination;

    JpegErrorManager errors;
    JpegProgressMonitor monitor;
    CompressObject object;
    jpeg_compress_struct &cinfo = object.cinfo;
    cinfo.err = InstallJpegErrorManager(errors);
    jpeg_create_compress(&cinfo);
    InstallJpegProgressMonitor(reinterpret_cast<j_common_ptr>(&cinfo), monitor, context);
    cinfo.dest = &destination.pub;

    const JpegWriteParams &params = settings.jpeg;
    const bool setUp = RunGuarded(errors, [&] {
        cinfo.image_width = JDIMENSION(image.width());
        cinfo.image_height = JDIMENSION(image.height());
        // 32-bit rows are described as BGRX on little-endian hosts and XRGB on big-endian ones,
        // which is a QRgb's byte order in memory, so libjpeg skips the alpha byte.
        cinfo.input_components = grey ? 1 : 4;
        cinfo.in_color_space = grey ? JCS_GRAYSCALE : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
        // jpeg_set_defaults must come after in_color_space because it derives the JPEG colour
        // space from it; the settings that follow override its defaults.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, std::clamp(params.Quality, 1, 100), TRUE);
        cinfo.smoothing_factor = std::clamp(params.Smooth, 0, 100);
        cinfo.optimize_coding = params.OptimalHuffman ? TRUE : FALSE;
        if (params.Progressive)
            jpeg_simple_progression(&cinfo);
        cinfo.write_JFIF_header = TRUE;
        setDensity(cinfo, settings.dpiX, settings.dpiY);
        jpeg_start_compress(&cinfo, TRUE);
        // Markers must go after jpeg_start_compress and before the first scanline. Payloads larger
        // than kMaxJpegMarkerPayload are dropped without a warning.
        for (const JpegMarker &marker : settings.markers) {
            if (marker.payload.size() <= kMaxJpegMarkerPayload)
                jpeg_write_marker(&cinfo, marker.code, reinterpret_cast<const JOCTET *>(marker.payload.constData()),
                                  unsigned(marker.payload.size()));
        }
    });
    // Cancellation is checked before the error, so a cancel is reported as an abort rather than a
    // failure.
    if (monitor.aborted)
        return IOResult::aborted();
    if (!setUp)
        return IOResult::failed(JpegErrorMessage(errors));

    const bool encoded = RunGuarded(errors, [&] {
        while (cinfo.next_scanline < cinfo.image_height) {
            // The const_cast is only needed because JSAMPROW is not const; libjpeg only reads the
            // row.
            JSAMPROW line = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &line, 1);
        }
        jpeg_finish_compress(&cinfo);
    });
    if (monitor.aborted)
        return IOResult::aborted();
    if (!encoded)
        return IOResult::failed(JpegErrorMessage(errors));
    if (!context.progress(100))
        return IOResult::aborted();
    return IOResult::success();
}

// Any failure gives an empty array, and progress goes to a default IOContext.
QByteArray EncodeJpegBytes(const QImage &image, int quality)
{
    JpegEncodeSettings settings;
    settings.jpeg.Quality = quality;
    MemorySink sink;
    IOContext context;
    if (!EncodeJpeg(image, settings, sink, context).ok())
        return {};
    return sink.bytes();
}
