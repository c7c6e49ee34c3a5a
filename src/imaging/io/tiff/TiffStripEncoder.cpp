/*
 * Turns a bitmap into the bare compressed bytes of one libtiff coding by writing a one-strip TIFF
 * into memory and reading that strip back undecoded. writeSingleStripTiff sets the tags for the
 * sample layout and the chosen compression, then packs and writes each row. EncodeAsTiffStrip then
 * reopens those bytes and copies out the raw strip. A failure, or an abort through the context's
 * progress, at any stage leaves the output strip unset or partly filled and returns the result.
 */
#include "imaging/io/tiff/TiffStripEncoder.h"

#include "imaging/io/tiff/TiffHandle.h"

#include <vector>

namespace {

IOResult writeSingleStripTiff(const QImage &bitmap, SampleLayout layout, const StripEncoding &encoding,
                              IOContext &context, ByteSink &sink)
{
    TiffHandle handle = TiffHandle::openForWriting(sink);
    TIFF *tiff = handle.tiff();
    if (!tiff)
        return IOResult::failed(handle.firstError(QStringLiteral("Cannot start the encoder")));
    const bool bilevel = layout == SampleLayout::Bilevel;
    // Rgb8 gives 3 samples, Rgba8 gives 4, and every other layout gives 1; bit depth is 1 for
    // Bilevel, 4 for Index4 and 8 otherwise.
    const int samples = layout == SampleLayout::Rgb8 ? 3 : layout == SampleLayout::Rgba8 ? 4 : 1;
    const int bits = bilevel ? 1 : layout == SampleLayout::Index4 ? 4 : 8;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The photometric only names the samples here; the coding does not depend on it.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, encoding.compression);
    if (encoding.compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, encoding.group3Options);
    // One strip holding every row keeps the whole image in a single compressed run, which
    // EncodeAsTiffStrip relies on when it rejects any other strip count.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(bitmap.height()));
    std::vector<uchar> row(std::size_t(PackedRowBytes(layout, bitmap.width())));
    for (int y = 0; y < bitmap.height(); ++y) {
        if (!context.progress(y, bitmap.height()))
            return IOResult::aborted();
        PackRow(bitmap, y, layout, encoding.invertBits, row.data());
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
            return IOResult::failed(handle.firstError(QStringLiteral("Cannot encode the image")));
    }
    // A failed close counts as an encode failure, since the sink's bytes are parsed again right
    // after this returns.
    if (!handle.close())
        return IOResult::failed(handle.firstError(QStringLiteral("Cannot encode the image")));
    return IOResult::success();
}

} // namespace

IOResult EncodeAsTiffStrip(const QImage &bitmap, SampleLayout layout, const StripEncoding &encoding, IOContext &context,
                           QByteArray &strip)
{
    MemorySink sink;
    if (IOResult written = writeSingleStripTiff(bitmap, layout, encoding, context, sink); !written.ok())
        return written;
    const QByteArray &file = sink.bytes();
    TiffHandle reader = TiffHandle::openForReading(file);
    TIFF *tiff = reader.tiff();
    // Anything but exactly one strip means the bytes cannot be handed back as a single coded run.
    if (!tiff || TIFFNumberOfStrips(tiff) != 1)
        return IOResult::failed(QStringLiteral("Cannot encode the image"));
    const uint64_t *sizes = nullptr;
    // The strip size is bounded by the file's length so the resize below cannot exceed the data
    // that was written.
    if (!TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &sizes) || !sizes || sizes[0] > uint64_t(file.size()))
        return IOResult::failed(QStringLiteral("Cannot encode the image"));
    strip.resize(qsizetype(sizes[0]));
    // TIFFReadRawStrip returns the strip without decoding it, and a short read is treated as
    // failure.
    if (TIFFReadRawStrip(tiff, 0, strip.data(), tmsize_t(strip.size())) != tmsize_t(strip.size()))
        return IOResult::failed(reader.firstError(QStringLiteral("Cannot encode the image")));
    return IOResult::success();
}
