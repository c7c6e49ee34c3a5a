#pragma once

#include "util/NativePath.h"

#include <QString>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

// Dates a directory entry (a symbolic link itself, not what it leads to) `seconds` into the past:
// its access and modification times.
inline bool SetTimesSecondsAgo(const QString &path, long seconds)
{
    const timespec then{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, ToNativePath(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
