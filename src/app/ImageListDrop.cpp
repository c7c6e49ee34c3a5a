#include "app/ImageListDrop.h"

#include "imaging/io/CodecRegistry.h"
#include "util/NativePath.h"

#include <QMimeData>
#include <QUrl>

namespace {

// The file behind a dropped URL, or nothing for a remote one. The path is taken from its percent
// encoding as bytes, because a decoded QString would have replaced bytes that are not UTF-8.
QString localFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return {};
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A folder may come as "…/name/"; its own name decides.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return FromNativePath(path);
}

} // namespace

QStringList DroppedImageFiles(const QMimeData &data)
{
    QStringList files;
    for (const QUrl &url : data.urls()) {
        const QString file = localFile(url);
        if (!file.isEmpty() && IsSupportedImageFile(file))
            files << file;
    }
    return files;
}
