/*
 * Implements the two sinks. FileSink keeps its own position and passes it to pread and pwrite, so
 * every access says where it goes and does not depend on the descriptor's offset. MemorySink grows
 * its byte array as writes and seeks need.
 */
#include "imaging/io/ByteSink.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool FileSink::write(const void *data, std::size_t size)
{
    const auto *p = static_cast<const char *>(data);
    // pwrite may write fewer bytes than asked, so the loop goes on from where the last call
    // stopped. EINTR is retried; any other error returns false with position_ already past the
    // bytes that were written.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, p, size, position_);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= std::size_t(n);
        position_ += n;
    }
    // size_ only grows: it records the furthest byte written, and rewriting earlier bytes leaves
    // it as it is.
    size_ = qMax(size_, position_);
    return true;
}

qint64 FileSink::read(void *data, std::size_t size)
{
    ssize_t n;
    do {
        // Returns 0 at the end of the file, and -1 on an error other than EINTR, with position_
        // unchanged.
        n = ::pread(fd_, data, size, position_);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        position_ += n;
    return n;
}

bool FileSink::seek(qint64 position)
{
    if (position < 0)
        return false;
    position_ = position;
    return true;
}

bool MemorySink::write(const void *data, std::size_t size)
{
    // Example: 10 bytes held, position 8, writing 5 bytes grows the array to 13.
    const qint64 end = position_ + qint64(size);
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, data, size);
    position_ = end;
    return true;
}

qint64 MemorySink::read(void *data, std::size_t size)
{
    // The count is clamped to what lies past the position: with 10 bytes, position 7 and 8 asked
    // for, it reads 3.
    const qint64 n = qBound<qint64>(0, bytes_.size() - position_, qint64(size));
    std::memcpy(data, bytes_.constData() + position_, std::size_t(n));
    position_ += n;
    return n;
}

bool MemorySink::seek(qint64 position)
{
    if (position < 0)
        return false;
    // Seeking past the end and writing leaves zeros in between, as a file does.
    if (position > bytes_.size())
        bytes_.resize(position, '\0');
    position_ = position;
    return true;
}
