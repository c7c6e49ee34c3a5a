#include "imaging/io/Codecs.h"

#include "imaging/io/jpeg/JpegDecoder.h"
#include "imaging/io/jpeg/JpegEncoder.h"
#include "imaging/io/jpeg/JpegMetadata.h"
#include "imaging/io/metadata/Exif.h"

namespace {

class JpegCodecImpl final : public ImageCodec {
public:
    ImageFileType type() const override { return ImageFileType::Jpeg; }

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
