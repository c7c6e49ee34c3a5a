#include "app/UrlOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

bool isWebPage(const QUrl &url)
{
    return (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

// Some mail programs attach any file a mailto address names ("attach=/home/user/..."), which would
// let an address send the user's files away.
bool isMailAddress(const QUrl &url)
{
    if (url.scheme() != u"mailto" || url.path().isEmpty())
        return false;
    for (const auto &[key, value] : QUrlQuery(url).queryItems()) {
        const QString name = key.toLower();
        if (name == u"attach" || name == u"attachment")
            return false;
    }
    return true;
}

// The desktop runs an executable or a launcher it is handed instead of showing it, and a file
// URL with a host names a share on another machine.
bool isLocalDocument(const QUrl &url)
{
    if (url.scheme() != u"file" || !url.host().isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    return file.isAbsolute() && file.isFile() && !file.isExecutable();
}

} // namespace

bool OpenExternalUrl(const QUrl &url, const std::function<bool(const QUrl &)> &opener)
{
    if (!url.isValid() || !(isWebPage(url) || isMailAddress(url) || isLocalDocument(url)))
        return false;
    return opener(url);
}

QUrl HelpPageUrl(const QString &programFolder)
{
    return QUrl::fromLocalFile(QDir(programFolder).absoluteFilePath(QStringLiteral("help/index.html")));
}
