#include "imaging/io/Codecs.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/metadata/ExifPayload.h"

#include <Magick++.h>

#include <mutex>

namespace {

void initializeMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // ImageMagick refuses larger images itself; Debian's policy may lower these further.
        Magick::ResourceLimits::width(kMaxImageSide);
        Magick::ResourceLimits::height(kMaxImageSide);
        Magick::ResourceLimits::area(MagickCore::MagickSizeType(kMaxImagePixels) * 4);
    });
}

struct ReadProgress {
    IOContext *context = nullptr;
    bool aborted = false;
};

MagickCore::MagickBooleanType onProgress(const char *, const MagickCore::MagickOffsetType offset,
                                         const MagickCore::MagickSizeType extent, void *data)
{
    auto *progress = static_cast<ReadProgress *>(data);
    // The read is the first half of the work, the conversion the second.
    if (!progress->context->progress(qint64(offset), qint64(extent) * 2))
        progress->aborted = true;
    return progress->aborted ? MagickCore::MagickFalse : MagickCore::MagickTrue;
}

// Errors of data that ImageMagick does not take at all are "cannot open"; the rest are failures.
IOResult fromMagickError(const Magick::Error &error)
{
    const QString what = QString::fromLocal8Bit(error.what());
    if (dynamic_cast<const Magick::ErrorMissingDelegate *>(&error))
        return IOResult::cannotOpen(QStringLiteral("Unknown file format"));
    if (dynamic_cast<const Magick::ErrorPolicy *>(&error) || dynamic_cast<const Magick::ErrorResourceLimit *>(&error))
        return IOResult::cannotOpen(what);
    return IOResult::failed(what);
}

// Runs an ImageMagick step; warnings are noted and do not fail it.
template<typename Step>
void tolerateWarnings(Step step, QString &warning)
{
    try {
        step();
    } catch (const Magick::Warning &w) {
        warning = QString::fromLocal8Bit(w.what());
    }
}

double toDpi(double resolution, Magick::ResolutionType units)
{
    switch (units) {
    case Magick::PixelsPerInchResolution: return resolution;
    case Magick::PixelsPerCentimeterResolution: return resolution * 2.54;
    default: return 0;
    }
}

QByteArray profile(const Magick::Image &image, const char *name)
{
    const Magick::Blob blob = image.profile(name);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

// The last entry of the codec table: what no other codec claims may still be a format
// ImageMagick tells by its first bytes, the way it tells every file it is handed without a name.
// Anything else is refused here, before a large file that is no picture is read whole.
bool isMagickFormat(QByteArrayView head, QByteArrayView)
{
    initializeMagick();
    char format[MaxTextExtent] = {};
    return !head.isEmpty() &&
           MagickCore::GetImageMagick(reinterpret_cast<const unsigned char *>(head.data()), std::size_t(head.size()), format);
}

// ImageMagick looks at no more than this of a file's start to tell its format.
constexpr qsizetype kMagickHeadBytes = 2 * MaxTextExtent;
constexpr FileSignature kSignatures[] = {{ImageFileType::Other, kMagickHeadBytes, 0, isMagickFormat}};
// The names a folder scan gathers that no codec of our own claims.
constexpr const char *kScanned[] = {
    "dcm",  "wmf",  "emf",  "pxm",  "wbmp", "jp2",  "j2k", "dcx",  "iev",   "lyr",  "all",  "wdp",
    "avi",  "mpg",  "wmv",  "dpx",  "fits", "fpx",  "hdf", "mat",  "miff",  "mtv",  "palm", "pcl",
    "pict", "pix",  "pwp",  "rla",  "sgi",  "sun",  "svg", "ttf",  "vocar", "viff", "xbm",  "xcf",
    "xpm",
};
constexpr std::span<const char *const> kWritten;

class FallbackCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    IOResult read(const QByteArray &data, const ReadOptions &, WorkImage &image, IOContext &context) const override
    {
        initializeMagick();
        ReadProgress progress{&context};
        try {
            return readFirstFrame(data, image, context, progress);
        } catch (const Magick::Error &error) {
            return progress.aborted ? IOResult::aborted() : fromMagickError(error);
        } catch (const std::exception &error) {
            return IOResult::failed(QString::fromLocal8Bit(error.what()));
        }
    }

private:
    static IOResult readFirstFrame(const QByteArray &data, WorkImage &out, IOContext &context, ReadProgress &progress)
    {
        const Magick::Blob blob(data.constData(), std::size_t(data.size()));
        QString warning;
        Magick::Image pinged;
        pinged.quiet(true);
        pinged.subImage(0);
        pinged.subRange(1);
        tolerateWarnings([&] { pinged.ping(blob); }, warning);
        IOResult result = CheckPixelBudget(qint64(pinged.columns()), qint64(pinged.rows()));
        if (!result.ok())
            return result;

        Magick::Image image;
        image.quiet(true);
        image.subImage(0);
        image.subRange(1);
        MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), onProgress, &progress);
        tolerateWarnings([&] { image.read(blob); }, warning);
        if (progress.aborted)
            return IOResult::aborted();
        const int width = int(image.columns()), height = int(image.rows());
        if (width <= 0 || height <= 0)
            return IOResult::failed(QStringLiteral("ImageMagick delivered no picture"));
        if (!(result = CheckPixelBudget(width, height)).ok())
            return result;

        const Magick::ColorspaceType space = image.colorSpace();
        const bool grey = space == Magick::GRAYColorspace;
        if (!grey && space != Magick::sRGBColorspace && space != Magick::RGBColorspace)
            image.colorSpace(Magick::sRGBColorspace); // CMYK, Lab and the like
        const bool alpha = image.matte();
        QImage bitmap(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Out of memory for a %1 x %2 image").arg(width).arg(height));
        // QImage's 32-bit pixels are B, G, R, A in memory on little-endian machines.
        const char *map = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRA" : "ARGB";
        constexpr int kRowsPerStep = 64;
        for (int y = 0; y < height; y += kRowsPerStep) {
            if (!context.progress(qint64(height) + y, qint64(height) * 2))
                return IOResult::aborted();
            const int rows = std::min(kRowsPerStep, height - y);
            image.write(0, y, std::size_t(width), std::size_t(rows), map, Magick::CharPixel, bitmap.scanLine(y));
        }
        if (!context.progress(1, 1))
            return IOResult::aborted();

        out.Bitmap = std::move(bitmap);
        IOParams &p = out.Params;
        p.OriginalWidth = width;
        p.OriginalHeight = height;
        p.BitsPerSample = int(image.depth());
        p.SamplesPerPixel = (grey ? 1 : 3) + (alpha ? 1 : 0);
        p.ImageCount = 1;
        p.DpiX = toDpi(image.xResolution(), image.resolutionUnits());
        p.DpiY = toDpi(image.yResolution(), image.resolutionUnits());
        p.Exif = ExifPayload(profile(image, "exif"));
        p.Iptc = profile(image, "iptc");
        p.Xmp = profile(image, "xmp");
        return warning.isEmpty() ? IOResult::success() : IOResult::salvaged(warning);
    }
};

} // namespace

const ImageCodec &FallbackCodec()
{
    static const FallbackCodecImpl codec;
    return codec;
}
