#include "util/AtomicFile.h"

#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString randomTempName(const QString &folder)
{
    const quint64 r = QRandomGenerator::global()->generate64();
    return folder + QStringLiteral("/.velmoz-") + QString::number(r, 36) + QStringLiteral(".tmp");
}

} // namespace

AtomicFile::AtomicFile(QString targetPath) : target_(std::move(targetPath)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(Error kind, int errorNumber)
{
    error_ = kind;
    errorText_ = SystemErrorText(errorNumber);
    return false;
}

bool AtomicFile::open()
{
    discard();
    error_ = Error::None;
    errorText_.clear();
    const QString folder = folderOf(target_);
    return openUnnamed(folder) || openNamed(folder);
}

bool AtomicFile::openUnnamed(const QString &folder)
{
    fd_ = OpenPath(folder, O_TMPFILE | O_RDWR, 0666);
    return fd_ >= 0;
}

bool AtomicFile::openNamed(const QString &folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = randomTempName(folder);
        fd_ = OpenPath(candidate, O_CREAT | O_EXCL | O_RDWR, 0666);
        if (fd_ >= 0) {
            namedTemp_ = candidate;
            return true;
        }
        if (errno != EEXIST)
            return fail(Error::CannotCreate, errno);
    }
    return fail(Error::CannotCreate, EEXIST);
}

bool AtomicFile::write(const void *data, std::size_t size)
{
    if (fd_ < 0)
        return fail(Error::WriteFailed, EBADF);
    return WriteAll(fd_, data, size) || fail(Error::WriteFailed, errno);
}

// An unnamed file gets a name through its /proc link; the rename that follows makes it the target.
bool AtomicFile::linkUnnamedTo(QString &linkedPath)
{
    const QByteArray procLink = "/proc/self/fd/" + QByteArray::number(fd_);
    const QString folder = folderOf(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = randomTempName(folder);
        if (::linkat(AT_FDCWD, procLink.constData(), AT_FDCWD, ToNativePath(candidate).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            linkedPath = candidate;
            return true;
        }
        if (errno != EEXIST)
            return fail(Error::WriteFailed, errno);
    }
    return fail(Error::WriteFailed, EEXIST);
}

bool AtomicFile::commit()
{
    if (fd_ < 0)
        return fail(Error::WriteFailed, EBADF);
    if (PathEntryExists(target_) && ::fsync(fd_) != 0) {
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    if (namedTemp_.isEmpty()) {
        QString linked;
        if (!linkUnnamedTo(linked)) {
            discard();
            return false;
        }
        namedTemp_ = linked;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    fd_ = -1;
    if (!RenamePath(namedTemp_, target_)) {
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    namedTemp_.clear();
    return true;
}

void AtomicFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!namedTemp_.isEmpty()) {
        RemovePath(namedTemp_);
        namedTemp_.clear();
    }
}
