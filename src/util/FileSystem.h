#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <sys/types.h>

// Thin wrappers over the POSIX calls the project needs, taking paths as QString through
// ToNativePath so that names which are not valid UTF-8 work everywhere.

// True when a directory entry of that name exists, a dangling symbolic link included: such a
// name is taken even though nothing can be read through it.
bool PathEntryExists(const QString &path);
bool DirectoryExists(const QString &path);
bool RegularFileExists(const QString &path);

// What makes a file the same file under any of its names: its device and inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend auto operator<=>(const FileIdentity &, const FileIdentity &) = default;
};
// The identity of the file a path reaches, symbolic links followed; none when nothing is there.
std::optional<FileIdentity> IdentityOf(const QString &path);

// open(2) with O_CLOEXEC, retried on EINTR. Returns the descriptor or -1 with errno set.
int OpenPath(const QString &path, int flags, mode_t mode = 0666);
bool RemovePath(const QString &path);
bool RenamePath(const QString &from, const QString &to);
bool MakeDirectory(const QString &path);

// Writes every byte, retrying short writes and EINTR. False with errno set on failure.
bool WriteAll(int fd, const void *data, std::size_t size);
// Reads a whole file. False with errno set when it cannot be opened or read, or (EFBIG) when it
// is larger than maxSize bytes.
bool ReadWholeFile(const QString &path, QByteArray &content, qsizetype maxSize);
// Reads the first `size` bytes of a file, or all of a shorter one. False with errno set when it
// cannot be opened or read.
bool ReadFileHead(const QString &path, QByteArray &head, qsizetype size);

// The operating system's text for an errno value.
QString SystemErrorText(int errorNumber);
