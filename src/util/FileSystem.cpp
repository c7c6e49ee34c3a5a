/*
 * Wraps POSIX path calls so that each takes a QString converted by ToNativePath; most report
 * failure as false or -1, with errno left from the failing call for SystemErrorText. The existence
 * checks return false for an empty path without asking the system. PathEntryExists uses lstat, so
 * a dangling link counts, while the other checks use stat and follow links.
 */
#include "util/FileSystem.h"

#include "util/NativePath.h"
#include "util/ReadOnlyFile.h"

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
        // O_CLOEXEC is added to every open so that descriptors do not leak into spawned processes;
        // an open interrupted by a signal is retried.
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
    // A short write advances the pointer by the bytes taken and loops again; a size of zero
    // returns true without calling write.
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
    const ReadOnlyFile file(path);
    return file.isOpen() && file.readOn(content, maxSize);
}

bool ReadFileHead(const QString &path, QByteArray &head, qsizetype size)
{
    head.clear();
    const ReadOnlyFile file(path);
    return file.isOpen() && file.readAt(0, size, head);
}

QString SystemErrorText(int errorNumber)
{
    // The text from strerror is decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
