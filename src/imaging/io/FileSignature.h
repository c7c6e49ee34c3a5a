#pragma once

#include "imaging/io/ImageFileType.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

// How the codec table recognises one kind of file by its content. A probe sees only the first
// headBytes of the file and, for a format that marks the end of its files (TGA 2.0's footer),
// the last tailBytes; each view is shorter when the file is. So detection costs the same for a
// file of any size, and each format states how much of a file it needs to be told apart.
struct FileSignature {
    ImageFileType type;
    qsizetype headBytes;
    qsizetype tailBytes;
    bool (*probe)(QByteArrayView head, QByteArrayView tail);

    // Whether the probe claims the file, shown only the bytes it asks for.
    bool claims(QByteArrayView file) const { return claims(file, file); }
    // Same, from a file's first and last bytes read apart: at least headBytes and tailBytes of
    // each, or all of a shorter file.
    bool claims(QByteArrayView head, QByteArrayView tail) const
    {
        return probe(head.first(std::min(head.size(), headBytes)), tail.last(std::min(tail.size(), tailBytes)));
    }
};

// True when data holds the `length` bytes of magic at offset. The length is explicit because
// signatures hold zero bytes.
inline bool HasBytesAt(QByteArrayView data, qsizetype offset, const char *magic, qsizetype length)
{
    return data.size() >= offset + length && std::memcmp(data.data() + offset, magic, std::size_t(length)) == 0;
}
