#include "util/FileSystem.h"

#include "util/NativePath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

bool PathEntryExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(ToNativePath(path).constData(), &st) == 0;
}

bool DirectoryExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(ToNativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RegularFileExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(ToNativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileIdentity> IdentityOf(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(ToNativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

int OpenPath(const QString &path, int flags, mode_t mode)
{
    const QByteArray native = ToNativePath(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool RemovePath(const QString &path)
{
    return ::unlink(ToNativePath(path).constData()) == 0;
}

bool RenamePath(const QString &from, const QString &to)
{
    return ::rename(ToNativePath(from).constData(), ToNativePath(to).constData()) == 0;
}

bool MakeDirectory(const QString &path)
{
    return ::mkdir(ToNativePath(path).constData(), 0777) == 0;
}

bool WriteAll(int fd, const void *data, std::size_t size)
{
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

namespace {

// Reads from fd until its end or until content holds `limit` bytes, retrying on EINTR. False with
// errno set on a read error.
bool readUpTo(int fd, QByteArray &content, qsizetype limit)
{
    char buffer[65536];
    while (content.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::size_t(qMin<qsizetype>(qsizetype(sizeof buffer), limit - content.size())));
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.append(buffer, n);
    }
    return true;
}

// The file's first `limit` bytes, or all of a shorter file.
bool readFileUpTo(const QString &path, QByteArray &content, qsizetype limit)
{
    content.clear();
    const int fd = OpenPath(path, O_RDONLY);
    if (fd < 0)
        return false;
    // Knowing the size up front spares growing the buffer; a file that grows meanwhile is still
    // read as far as the limit.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 && status.st_size <= limit)
        content.reserve(qsizetype(status.st_size));
    const bool read = readUpTo(fd, content, limit);
    const int err = errno;
    ::close(fd);
    errno = err;
    if (!read)
        content.clear();
    return read;
}

} // namespace

bool ReadWholeFile(const QString &path, QByteArray &content, qsizetype maxSize)
{
    // One byte beyond the limit tells a file that is too large.
    const qsizetype probe = maxSize < std::numeric_limits<qsizetype>::max() ? maxSize + 1 : maxSize;
    if (!readFileUpTo(path, content, probe))
        return false;
    if (content.size() > maxSize) {
        content.clear();
        errno = EFBIG;
        return false;
    }
    return true;
}

bool ReadFileHead(const QString &path, QByteArray &head, qsizetype size)
{
    return readFileUpTo(path, head, size);
}

QString SystemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
