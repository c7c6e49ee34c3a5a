#include "util/FileSystem.h"

#include "util/NativePath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

bool ReadWholeFile(const QString &path, QByteArray &content, qsizetype maxSize)
{
    content.clear();
    const int fd = OpenPath(path, O_RDONLY);
    if (fd < 0)
        return false;
    // Knowing the size up front spares growing the buffer; a file that grows meanwhile is still
    // read to its end.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        content.reserve(qsizetype(qMin<qint64>(status.st_size, maxSize)));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (content.size() + n > maxSize) {
            ::close(fd);
            content.clear();
            errno = EFBIG;
            return false;
        }
        content.append(buffer, n);
    }
    ::close(fd);
    return true;
}

bool ReadFileHead(const QString &path, QByteArray &head, qsizetype size)
{
    head.resize(size);
    const int fd = OpenPath(path, O_RDONLY);
    if (fd < 0) {
        head.clear();
        return false;
    }
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, head.data() + filled, std::size_t(size - filled));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            head.clear();
            errno = err;
            return false;
        }
        filled += n;
    }
    ::close(fd);
    head.truncate(filled);
    return true;
}

QString SystemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
