#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/metadata/ExifPayload.h"
#include "imaging/io/metadata/Exif.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A lossy (VP8) picture codes every 16 x 16 macroblock, 384 bytes of 4:2:0 samples, in at least
// two bits: its modes alone cost more than three, and libwebp spends about 3.6 on a blank one.
// Lossless pictures have no such floor (a one-colour picture costs no bits a pixel) and
// animations are made of either kind, so only lossy stills are bounded.
constexpr qint64 kMacroblockBytes = 384;
constexpr qint64 kLossyExpansion = kMacroblockBytes * 8 / 2;
constexpr int kLossyFormat = 1; // WebPBitstreamFeatures::format

// CannotOpen when a lossy still's data cannot hold the macroblocks of its size.
IOResult checkLossyData(const WebPBitstreamFeatures &features, qint64 dataBytes)
{
    if (features.has_animation || features.format != kLossyFormat)
        return IOResult::success();
    const qint64 macroblocks = ((features.width + 15) / 16) * qint64((features.height + 15) / 16);
    return CheckDataCanHold(features.width, features.height, macroblocks * kMacroblockBytes, dataBytes, kLossyExpansion);
}

struct DemuxDeleter {
    void operator()(WebPDemuxer *demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder *decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct IDecoderDeleter {
    void operator()(WebPIDecoder *decoder) const { WebPIDelete(decoder); }
};

QByteArray chunk(const WebPDemuxer *demux, const char fourcc[4])
{
    WebPChunkIterator it;
    QByteArray out;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &it))
        out = QByteArray(reinterpret_cast<const char *>(it.chunk.bytes), qsizetype(it.chunk.size));
    WebPDemuxReleaseChunkIterator(&it);
    return out;
}

// A still image straight into the bitmap's memory, fed in slices so that progress is reported
// and an abort stops the decoder.
IOResult decodeStill(const QByteArray &data, QImage &bitmap, IOContext &context)
{
    WebPDecBuffer output;
    if (!WebPInitDecBuffer(&output))
        return IOResult::failed(QStringLiteral("Incompatible libwebp"));
    // QImage's ARGB32 is B, G, R, A in memory on little-endian machines.
    output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    output.is_external_memory = 1;
    output.u.RGBA.rgba = bitmap.bits();
    output.u.RGBA.stride = int(bitmap.bytesPerLine());
    output.u.RGBA.size = std::size_t(bitmap.sizeInBytes());
    std::unique_ptr<WebPIDecoder, IDecoderDeleter> decoder(WebPINewDecoder(&output));
    if (!decoder)
        return IOResult::failed(QStringLiteral("Cannot start the WebP decoder"));
    constexpr qsizetype kSlice = 64 * 1024;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    for (qsizetype done = 0; done < data.size();) {
        if (!context.progress(done, data.size()))
            return IOResult::aborted();
        const qsizetype size = std::min(kSlice, data.size() - done);
        const VP8StatusCode status = WebPIAppend(decoder.get(), bytes + done, std::size_t(size));
        done += size;
        if (status == VP8_STATUS_OK)
            return IOResult::success();
        if (status != VP8_STATUS_SUSPENDED)
            return IOResult::failed(QStringLiteral("Corrupt WebP data (libwebp status %1)").arg(int(status)));
    }
    // The data ended before the picture: keep the rows decoded so far.
    int lastRow = 0;
    WebPIDecGetRGB(decoder.get(), &lastRow, nullptr, nullptr, nullptr);
    if (lastRow <= 0)
        return IOResult::failed(QStringLiteral("The WebP data is truncated"));
    for (int y = lastRow; y < bitmap.height(); ++y)
        std::memset(bitmap.scanLine(y), 0, std::size_t(bitmap.bytesPerLine()));
    return IOResult::salvaged(QStringLiteral("The WebP data is truncated"));
}

// The first frame of an animation as WebPAnimDecoder composites it onto the canvas.
IOResult decodeFirstFrame(const WebPData &webp, QImage &bitmap, IOContext &context)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return IOResult::failed(QStringLiteral("Incompatible libwebp"));
    options.color_mode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&webp, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return IOResult::failed(QStringLiteral("Corrupt animated WebP"));
    if (int(info.canvas_width) != bitmap.width() || int(info.canvas_height) != bitmap.height())
        return IOResult::failed(QStringLiteral("The WebP canvas size is inconsistent"));
    if (!context.progress(0, 2))
        return IOResult::aborted();
    uint8_t *canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return IOResult::failed(QStringLiteral("Cannot decode the first WebP frame"));
    const std::size_t rowBytes = std::size_t(bitmap.width()) * 4;
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(bitmap.scanLine(y), canvas + std::size_t(y) * rowBytes, rowBytes);
    return context.progress(2, 2) ? IOResult::success() : IOResult::aborted();
}

bool fullyOpaque(const QImage &bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(px[x]) != 255)
                return false;
    }
    return true;
}

// A RIFF container of the WEBP form.
bool isWebP(QByteArrayView head, QByteArrayView)
{
    return HasBytesAt(head, 0, "RIFF", 4) && HasBytesAt(head, 8, "WEBP", 4);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::WebP, 12, 0, isWebP}};
constexpr const char *kScanned[] = {"webp"};
constexpr std::span<const char *const> kWritten;

class WebPCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image,
                  IOContext &context) const override
    {
        const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(bytes, std::size_t(data.size()), &features) != VP8_STATUS_OK)
            return IOResult::cannotOpen(QStringLiteral("Not a readable WebP file"));
        IOResult result = CheckPixelBudget(features.width, features.height);
        if (result.ok())
            result = checkLossyData(features, data.size());
        if (!result.ok())
            return result;
        const WebPData webp{bytes, std::size_t(data.size())};
        std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&webp));

        QImage bitmap(features.width, features.height, QImage::Format_ARGB32);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Out of memory for a %1 x %2 image").arg(features.width).arg(features.height));
        result = features.has_animation ? decodeFirstFrame(webp, bitmap, context) : decodeStill(data, bitmap, context);
        if (!result.ok())
            return result;
        // The file's alpha flag also marks lossless images whose alpha is all opaque, and an
        // animation canvas starts transparent: the pixels tell.
        const bool alpha = features.has_alpha && !fullyOpaque(bitmap);
        if (!alpha)
            bitmap.reinterpretAsFormat(QImage::Format_RGB32);

        IOParams &p = image.Params;
        if (demux) {
            p.Exif = ExifPayload(chunk(demux.get(), "EXIF"));
            p.Xmp = chunk(demux.get(), "XMP ");
        }
        const int orientation = ExifOrientation(p.Exif);
        if (options.ApplyExifOrientation && orientation != 1)
            bitmap = ApplyExifOrientation(bitmap, orientation);
        image.Bitmap = std::move(bitmap);
        p.OriginalWidth = image.Bitmap.width();
        p.OriginalHeight = image.Bitmap.height();
        p.BitsPerSample = 8;
        p.SamplesPerPixel = alpha ? 4 : 3;
        p.ImageCount = 1;
        return result;
    }
};

} // namespace

const ImageCodec &WebPCodec()
{
    static const WebPCodecImpl codec;
    return codec;
}
