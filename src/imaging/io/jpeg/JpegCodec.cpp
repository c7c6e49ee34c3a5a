/*
 * Registers JPEG files, which are recognised by their first three bytes. Reading is handed
 * directly to DecodeJpeg. Writing gathers the quality settings, resolution and metadata from the
 * image's parameters into JpegEncodeSettings and calls EncodeJpeg. The codec holds no state, and
 * one instance is shared.
 */
#include "imaging/io/Codecs.h"

#include "imaging/io/jpeg/JpegDecoder.h"
#include "imaging/io/jpeg/JpegEncoder.h"
#include "imaging/io/jpeg/JpegMetadata.h"
#include "imaging/io/metadata/Exif.h"

namespace {

// Start of image and the first marker's prefix: every JPEG stream, JFIF, Exif or bare.
bool isJpeg(QByteArrayView head, QByteArrayView)
{
    return HasBytesAt(head, 0, "\xFF\xD8\xFF", 3);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Jpeg, 3, 0, isJpeg}};
constexpr const char *kScanned[] = {"jpg", "jpeg", "jpe"};
constexpr const char *kWritten[] = {"jpg", "jpeg", "jpe"};

class JpegCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context) const override
    {
        return DecodeJpeg(data, options, image, context);
    }

    bool canWrite() const override { return true; }

    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        const IOParams &params = image.Params;
        JpegEncodeSettings settings;
        settings.jpeg = params.Jpeg;
        settings.dpiX = params.DpiX;
        settings.dpiY = params.DpiY;
        // Non-empty Exif is rebuilt for the bitmap being saved, with its thumbnail handled as
        // UpdateExifThumbnail asks. Empty Exif is passed on as an empty block next to the XMP and
        // IPTC data.
        const QByteArray exif =
            params.Exif.isEmpty() ? QByteArray() : ExifForSavedImage(params.Exif, image.Bitmap, params.UpdateExifThumbnail);
        settings.markers = MarkersForMetadata(exif, params.Xmp, params.Iptc);
        return EncodeJpeg(image.Bitmap, settings, sink, context);
    }
};

} // namespace

const ImageCodec &JpegCodec()
{
    static const JpegCodecImpl codec;
    return codec;
}
