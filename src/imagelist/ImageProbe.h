#pragma once

#include <QString>

// Whether a file may be a picture one of our readers takes, judged without decoding it: its first
// few kilobytes (and last few bytes, for formats marked at their end) against the codec table's
// signatures. Formats that cannot be told from so little (the fallback reader's, camera RAW
// needing a deep look) are judged by their extension instead. An empty file, a folder or a file
// that cannot be opened is no picture.
bool ProbeImageFile(const QString &path);
