#include "imagelist/ImageProbe.h"

#include "imaging/io/CodecRegistry.h"
#include "util/FileSystem.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Adding ten thousand files reads this much of each; the signatures of every format we tell by
// content need less.
constexpr qsizetype kProbeHeadBytes = 4096;

bool byContent(const FileSignature &signature)
{
    return signature.type != ImageFileType::Other && signature.headBytes <= kProbeHeadBytes;
}

// Reads up to `size` bytes at `offset`; false on a read error.
bool readAt(int fd, QByteArray &buffer, qsizetype size, off_t offset)
{
    buffer.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer.data() + done, std::size_t(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    buffer.resize(done);
    return true;
}

struct ProbeWindow {
    qsizetype head = 0;
    qsizetype tail = 0;
};

// How much of a file the content signatures look at, found once from the codec table.
ProbeWindow probeWindow()
{
    ProbeWindow window;
    for (const ImageCodec *codec : AllCodecs())
        for (const FileSignature &signature : codec->signatures())
            if (byContent(signature)) {
                window.head = std::max(window.head, signature.headBytes);
                window.tail = std::max(window.tail, signature.tailBytes);
            }
    return window;
}

} // namespace

bool ProbeImageFile(const QString &path)
{
    static const ProbeWindow window = probeWindow();
    const int fd = OpenPath(path, O_RDONLY);
    if (fd < 0)
        return false;
    QByteArray head, tail;
    struct stat status {};
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
                      && readAt(fd, head, std::min<qsizetype>(window.head, status.st_size), 0)
                      && readAt(fd, tail, std::min<qsizetype>(window.tail, status.st_size),
                                status.st_size - std::min<off_t>(window.tail, status.st_size));
    ::close(fd);
    if (!read || head.isEmpty())
        return false;

    for (const ImageCodec *codec : AllCodecs())
        for (const FileSignature &signature : codec->signatures()) {
            if (byContent(signature) ? signature.probe(QByteArrayView(head).first(std::min(head.size(), signature.headBytes)),
                                                       QByteArrayView(tail).last(std::min(tail.size(), signature.tailBytes)))
                                     : CodecScansFile(*codec, path))
                return true;
        }
    return false;
}
