#pragma once

#include "imaging/io/IOResult.h"

#include <QtGlobal>

// What a file's data can hold. A header that claims more picture than the data behind it could
// ever decode into is refused before anything is allocated, so a file of a few hundred bytes
// costs no more than a few megabytes and a moment, whatever size it claims.
//
// Every reader states the most its data can expand: 1 for uncompressed rows, the worst case of
// its run-length or dictionary coding otherwise. A file cut short is still salvaged while the
// rows it claims are within that expansion of the data present.

// Decoded sizes up to this are always allowed, so a small damaged file is salvaged at no real cost.
inline constexpr qint64 kAlwaysAllowedDecodedBytes = 4LL * 1024 * 1024;
// Uncompressed rows: a cut file is salvaged while at least a sixteenth of the rows' bytes are
// there, the rest filled in.
inline constexpr qint64 kUncompressedExpansion = 16;

// Ok when `decodedBytes` (the picture's data at the file's own depth) is at most
// `maxExpansion` times `dataBytes` plus the always-allowed size; CannotOpen naming the size
// otherwise. `width` and `height` only name the picture in the message.
IOResult CheckDataCanHold(qint64 width, qint64 height, qint64 decodedBytes, qint64 dataBytes, qint64 maxExpansion);
