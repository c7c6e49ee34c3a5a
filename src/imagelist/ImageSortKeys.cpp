#include "imagelist/ImageSortKeys.h"

#include "util/NativePath.h"

#include <QDateTime>

#include <sys/stat.h>

#include <algorithm>

namespace {

QString namePart(const QString &file)
{
    return file.mid(std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\')) + 1);
}

// Only ASCII letters fold, so that the name key never depends on the locale.
QString asciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The file's status, or that of a dangling link itself: the name is there, if nothing behind it.
std::optional<struct stat> statusOf(const QString &file)
{
    struct stat status {};
    const QByteArray native = ToNativePath(file);
    if (file.isEmpty() || (::stat(native.constData(), &status) != 0 && ::lstat(native.constData(), &status) != 0))
        return std::nullopt;
    return status;
}

// The local wall-clock time in whole seconds: files are compared by year, month, day, hour,
// minute and second as the user sees them, fractions ignored.
qint64 localSeconds(const struct stat &status)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, Qt::LocalTime);
    return local.date().toJulianDay() * 86400 + local.time().msecsSinceStartOfDay() / 1000;
}

int sign(qint64 difference)
{
    return (difference > 0) - (difference < 0);
}

} // namespace

std::vector<ImageSortKey> ImageSortKeys(const QStringList &files, TSortMode mode)
{
    std::vector<ImageSortKey> keys;
    keys.reserve(std::size_t(files.size()));
    for (const QString &file : files) {
        ImageSortKey key;
        const QString name = namePart(file);
        key.name = asciiLower(name);
        key.value = 0;
        if (mode == smByType) {
            key.type = extensionOf(name);
        } else if (mode == smByDateModified || mode == smBySize) {
            const std::optional<struct stat> status = statusOf(file);
            key.value = !status                 ? std::nullopt
                        : mode == smBySize ? std::optional<qint64>(status->st_size)
                                           : std::optional<qint64>(localSeconds(*status));
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

int CompareSortKeys(const ImageSortKey &a, const ImageSortKey &b, bool ascend)
{
    if (a.value.has_value() != b.value.has_value())
        return a.value.has_value() ? -1 : 1;
    const int direction = ascend ? 1 : -1;
    // QString compares UTF-16 code units, a proper prefix first: the order the keys are defined by.
    if (const int byType = a.type.compare(b.type); byType != 0)
        return direction * sign(byType);
    if (a.value && *a.value != *b.value)
        return direction * sign(*a.value - *b.value);
    return direction * sign(a.name.compare(b.name));
}
