#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/PixelBudget.h"

#include <libraw/libraw.h>

#include <bit>
#include <cstring>
#include <memory>

namespace {

// LibRaw unpacks every sensor sample into 16 bits. Camera codecs store noise, which no lossless
// coding packs below a bit a sample (16 times); the loosest coding LibRaw reads is the deflate of
// floating-point DNGs, which expands at most 1032 times.
constexpr qint64 kRawSampleBytes = 2;
constexpr qint64 kRawExpansion = 1032;

struct ProcessedImageDeleter {
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};

// What LibRaw's callbacks report back to one read.
struct RawSession {
    IOContext *context = nullptr;
    bool damaged = false;
};

// LibRaw reports its stages as single bits in order; their rank is the progress.
int onProgress(void *data, enum LibRaw_progress stage, int, int)
{
    auto *session = static_cast<RawSession *>(data);
    const int rank = std::countr_zero(unsigned(stage));
    return session->context->progress(rank, 32) ? 0 : 1; // non-zero cancels
}

void onDataError(void *data, const char *, const int)
{
    static_cast<RawSession *>(data)->damaged = true;
}

QString libRawError(int code)
{
    return QString::fromLatin1(libraw_strerror(code));
}

QImage toBitmap(const libraw_processed_image_t &processed)
{
    if (processed.type != LIBRAW_IMAGE_BITMAP || processed.bits != 8 ||
        (processed.colors != 3 && processed.colors != 1))
        return QImage();
    const qint64 rowBytes = qint64(processed.width) * processed.colors;
    if (qint64(processed.data_size) < rowBytes * processed.height)
        return QImage();
    QImage bitmap(processed.width, processed.height, QImage::Format_RGB32);
    if (bitmap.isNull())
        return bitmap;
    for (int y = 0; y < processed.height; ++y) {
        const quint8 *src = processed.data + y * rowBytes;
        auto *dst = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < processed.width; ++x, src += processed.colors)
            dst[x] = processed.colors == 3 ? qRgb(src[0], src[1], src[2]) : qRgb(src[0], src[0], src[0]);
    }
    return bitmap;
}

// The camera's embedded JPEG preview, for a file whose raw data cannot be developed.
IOResult readPreview(LibRaw &raw, const ReadOptions &options, WorkImage &image, IOContext &context, const QString &why)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || raw.imgdata.thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG ||
        !raw.imgdata.thumbnail.thumb || raw.imgdata.thumbnail.tlength == 0)
        return IOResult::failed(why);
    const QByteArray jpeg(raw.imgdata.thumbnail.thumb, qsizetype(raw.imgdata.thumbnail.tlength));
    WorkImage preview;
    preview.Params = image.Params;
    IOResult result = LoadImageData(jpeg, options, preview, context);
    if (result.status == IOStatus::Aborted)
        return result;
    if (!result.ok())
        return IOResult::failed(why);
    image = std::move(preview);
    return IOResult::salvaged(QStringLiteral("%1; the embedded preview was used").arg(why));
}

bool isCameraRaw(QByteArrayView head, QByteArrayView)
{
    return IsCameraRawData(head);
}

// A RAW file with a TIFF header is told by its IFD0 and, through LibRaw, by its maker notes:
// cameras write these at the start of the file, ahead of the previews and the raw data.
constexpr qsizetype kProbeBytes = 1 << 20;

constexpr FileSignature kSignatures[] = {{ImageFileType::CameraRaw, kProbeBytes, 0, isCameraRaw}};
constexpr const char *kScanned[] = {"crw"};
constexpr std::span<const char *const> kWritten;

class RawCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image,
                  IOContext &context) const override
    {
        try {
            return develop(data, options, image, context);
        } catch (...) {
            return IOResult::failed(QStringLiteral("The camera RAW decoder failed"));
        }
    }

private:
    static IOResult develop(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context)
    {
        // LibRaw's object holds several megabytes of tables: keep it off the stack.
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK | LIBRAW_OPIONS_NO_MEMERR_CALLBACK);
        RawSession session{&context};
        raw->set_progress_handler(onProgress, &session);
        raw->set_dataerror_handler(onDataError, &session);
        libraw_output_params_t &params = raw->imgdata.params;
        params.use_camera_wb = options.RawUseCameraWB ? 1 : 0;
        if (options.RawQuickInterpolate)
            params.user_qual = 0; // linear interpolation
        params.output_bps = 8;
        params.output_color = 1; // sRGB

        int code = raw->open_buffer(const_cast<char *>(data.constData()), std::size_t(data.size()));
        if (code == LIBRAW_CANCELLED_BY_CALLBACK || context.aborting())
            return IOResult::aborted();
        if (code != LIBRAW_SUCCESS)
            return IOResult::cannotOpen(QStringLiteral("Not a readable camera RAW file: %1").arg(libRawError(code)));
        const libraw_image_sizes_t &sizes = raw->imgdata.sizes;
        IOResult budget = CheckPixelBudget(sizes.width, sizes.height);
        if (budget.ok())
            budget = CheckPixelBudget(sizes.raw_width, sizes.raw_height);
        if (!budget.ok())
            return budget;
        // Data that cannot fill the sensor's samples still may hold the camera's own preview.
        if (const IOResult bound = CheckDataCanHold(sizes.raw_width, sizes.raw_height,
                                                    qint64(sizes.raw_width) * sizes.raw_height * kRawSampleBytes,
                                                    data.size(), kRawExpansion);
            !bound.ok()) {
            const IOResult preview = readPreview(*raw, options, image, context, bound.message);
            return preview.status == IOStatus::Failed ? bound : preview;
        }
        const unsigned maximum = raw->imgdata.color.maximum;

        code = raw->unpack();
        if (code == LIBRAW_SUCCESS)
            code = raw->dcraw_process();
        if (code == LIBRAW_CANCELLED_BY_CALLBACK)
            return IOResult::aborted();
        if (code != LIBRAW_SUCCESS)
            return readPreview(*raw, options, image, context, libRawError(code));
        std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter> processed(raw->dcraw_make_mem_image(&code));
        if (!processed || code != LIBRAW_SUCCESS)
            return readPreview(*raw, options, image, context, libRawError(code));
        QImage bitmap = toBitmap(*processed);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("LibRaw delivered an unusable image"));
        if (!context.progress(100))
            return IOResult::aborted();

        image.Bitmap = std::move(bitmap);
        IOParams &p = image.Params;
        p.OriginalWidth = image.Bitmap.width();
        p.OriginalHeight = image.Bitmap.height();
        p.BitsPerSample = maximum > 0 ? std::bit_width(maximum) : 16;
        p.SamplesPerPixel = 3;
        p.ImageCount = 1;
        return session.damaged ? IOResult::salvaged(QStringLiteral("The camera RAW data is damaged"))
                               : IOResult::success();
    }
};

} // namespace

const ImageCodec &RawCodec()
{
    static const RawCodecImpl codec;
    return codec;
}
