#include "util/UserPath.h"

#include <QDir>

QString ExpandUserPath(const QString &typed)
{
    const QString path = typed.trimmed();
    if (path.isEmpty())
        return path;
    const QString home = QDir::homePath();
    if (path == u'~')
        return home;
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::cleanPath(home + path.mid(1));
    if (QDir::isRelativePath(path))
        return QDir::cleanPath(home + u'/' + path);
    // One spelling per folder, so that the history lists it once.
    return QDir::cleanPath(path);
}
