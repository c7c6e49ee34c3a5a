#include "util/ReadOnlyFile.h"

#include "util/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(const QString &path) : fd_(OpenPath(path, O_RDONLY))
{
    struct stat status {};
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0) {
        size_ = qint64(status.st_size);
        regular_ = S_ISREG(status.st_mode);
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    // A failed read's errno outlives the file.
    const int err = errno;
    if (fd_ >= 0)
        ::close(fd_);
    errno = err;
}

qsizetype ReadOnlyFile::readInto(char *buffer, qsizetype size, qint64 offset) const
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, buffer + done, std::size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool ReadOnlyFile::readAt(qint64 offset, qsizetype size, QByteArray &bytes) const
{
    bytes.resize(size);
    const qsizetype got = readInto(bytes.data(), size, offset);
    bytes.resize(qMax<qsizetype>(0, got));
    return got >= 0;
}

bool ReadOnlyFile::readOn(QByteArray &content, qsizetype maxSize) const
{
    // One byte more than the limit tells a file that is too large. The buffer grows to the size
    // known at open in one go; a file that grew since is read on in steps.
    const qsizetype limit = maxSize < std::numeric_limits<qsizetype>::max() ? maxSize + 1 : maxSize;
    qsizetype want = qsizetype(qBound<qint64>(content.size(), size_, limit));
    for (;;) {
        const qsizetype done = content.size();
        if (want <= done)
            want = qMin<qsizetype>(limit, done + (1 << 20));
        if (want <= done)
            break;
        content.resize(want);
        const qsizetype got = readInto(content.data() + done, want - done, done);
        if (got < 0) {
            content.clear();
            return false;
        }
        content.resize(done + got);
        if (done + got < want)
            break; // the file's end
    }
    if (content.size() > maxSize) {
        content.clear();
        errno = EFBIG;
        return false;
    }
    return true;
}
