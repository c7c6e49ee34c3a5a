#include "imagelist/ImageProbe.h"

#include "imaging/io/CodecRegistry.h"
#include "util/ReadOnlyFile.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Adding ten thousand files reads this much of each; the signatures of every format we tell by
// content need less.
constexpr qsizetype kProbeHeadBytes = 4096;

bool byContent(const FileSignature &signature)
{
    return signature.type != ImageFileType::Other && signature.headBytes <= kProbeHeadBytes;
}

// How much of a file the content signatures look at, found once from the codec table.
SignatureWindow probeWindow()
{
    SignatureWindow window;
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
    static const SignatureWindow window = probeWindow();
    const ReadOnlyFile file(path);
    QByteArray head, tail;
    if (!file.isOpen() || !file.isRegularFile() || file.size() <= 0)
        return false;
    if (!file.readAt(0, window.head, head) || !file.readAt(qMax<qint64>(0, file.size() - window.tail), window.tail, tail) ||
        head.isEmpty())
        return false;

    for (const ImageCodec *codec : AllCodecs())
        for (const FileSignature &signature : codec->signatures()) {
            if (byContent(signature) ? signature.claims(head, tail) : CodecScansFile(*codec, path))
                return true;
        }
    return false;
}
