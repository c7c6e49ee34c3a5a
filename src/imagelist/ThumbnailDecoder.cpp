#include "imagelist/ThumbnailDecoder.h"

#include "imagelist/ThumbnailExif.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/metadata/Exif.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether an embedded thumbnail shows the picture's whole frame: cameras that keep a 4:3
// thumbnail for a 3:2 photo pad it with black bars, which must not reach the list. A pixel of
// rounding is allowed either way.
bool sameShape(QSize thumbnail, QSize picture)
{
    const double expectedWidth = double(thumbnail.height()) * picture.width() / picture.height();
    return std::abs(thumbnail.width() - expectedWidth) <= std::max(1.0, thumbnail.width() / 100.0);
}

// The embedded thumbnail, upright, when it is at least as large as the thumbnail to show; picture
// gets the photo's upright size.
QImage embeddedThumbnail(const QByteArray &file, QSize box, IOContext &context, QSize &picture)
{
    EmbeddedThumbnail embedded;
    if (!FindEmbeddedThumbnail(file, embedded))
        return {};
    ReadOptions options;
    options.ApplyExifOrientation = false; // the photo's orientation governs, not the thumbnail's own
    WorkImage image;
    if (!LoadImageData(embedded.jpeg, options, image, context).ok())
        return {};
    const QImage upright = ApplyExifOrientation(image.Bitmap, embedded.orientation);
    picture = embedded.orientation >= 5 ? embedded.pictureSize.transposed() : embedded.pictureSize;
    const QSize wanted = ThumbnailSize(picture, box);
    if (upright.width() < wanted.width() || upright.height() < wanted.height() || !sameShape(upright.size(), picture))
        return {};
    return upright;
}

QImage fitted(const QImage &image, QSize size)
{
    // Premultiplied before filtering, so that transparent pixels lend no colour to their
    // neighbours.
    const QImage source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32);
    return size == source.size() ? source : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QSize ThumbnailSize(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    // Rounded rather than cut, so that a 3000 x 4000 picture in a 100 x 90 box is 68 wide.
    const double scale = std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    return QSize(qRound(picture.width() * scale), qRound(picture.height() * scale)).boundedTo(box).expandedTo(QSize(1, 1));
}

IOResult DecodeThumbnail(const QString &path, QSize box, IOContext &context, QImage &thumbnail)
{
    QByteArray file;
    if (const IOResult read = ReadSourceFile(path, file); !read.ok())
        return read;
    if (context.aborting())
        return IOResult::aborted();

    // The thumbnail's size comes from the picture's full size: a bitmap decoded at a reduced
    // scale has lost the fraction of a pixel that decides the rounding.
    QSize full;
    QImage picture = embeddedThumbnail(file, box, context, full);
    if (picture.isNull()) {
        if (context.aborting())
            return IOResult::aborted();
        ReadOptions options;
        options.MinimumSizeFor = [box](QSize upright) { return ThumbnailSize(upright, box); };
        options.RawQuickInterpolate = true; // a thumbnail shows no interpolation artefacts
        WorkImage image;
        if (const IOResult loaded = LoadImageData(file, options, image, context); !loaded.ok())
            return loaded;
        picture = std::move(image.Bitmap);
        full = QSize(image.Params.OriginalWidth, image.Params.OriginalHeight);
        if (!image.Params.ReducedOnLoad || full.isEmpty())
            full = picture.size();
    }
    thumbnail = fitted(picture, ThumbnailSize(full, box));
    if (thumbnail.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory for the thumbnail"));
    return IOResult::success();
}
