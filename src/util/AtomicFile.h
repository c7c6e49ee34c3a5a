#pragma once

#include <QString>
#include <cstddef>
#include <sys/types.h>

// Writes a file so that it appears whole or not at all. The data goes to an unnamed (or, where
// the file system cannot do that, a hidden temporary) file in the target's folder; commit() moves
// it over the target in one rename. A failed or abandoned write leaves the folder as it was, and a
// file of the target's name that existed before is replaced only by a complete new one, which
// keeps the old one's permissions and, as far as we may set them, its owner and group.
//
// A writer that is killed leaves its hidden temporary behind. The first write of a process into a
// folder removes such leftovers: ours by name, owned by our user, regular files, not modified for
// kStaleTemporaryAge and not locked by a live writer (every writer locks its temporary).
class AtomicFile {
public:
    // A live job rewrites its temporary with every picture, and the lock guards it through any
    // pause where locks work; the age guards temporaries where they do not (some network and
    // FUSE file systems) and those of other builds. An hour is far beyond the writing of any one
    // picture, yet frees the space on the next job of the day.
    static constexpr int kStaleTemporaryAge = 60 * 60; // seconds

    enum class Error {
        None,
        CannotCreate, // the folder does not exist or does not let us create a file
        WriteFailed,  // writing, flushing or renaming failed (a full disk, an I/O error)
    };

    explicit AtomicFile(QString targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    [[nodiscard]] bool open();
    // The descriptor to write through while open; codecs may dup() it for their own streams.
    int handle() const { return fd_; }
    [[nodiscard]] bool write(const void *data, std::size_t size);
    // Makes the written bytes the target file. Syncs them to disk first when an existing file is
    // replaced, so that a crash cannot leave the old file's name pointing at nothing.
    [[nodiscard]] bool commit();
    // Drops everything written; the target is untouched. Called by the destructor unless committed.
    void discard();

    const QString &targetPath() const { return target_; }
    // Where commit() will put the file; may change until then.
    void setTargetPath(QString path) { target_ = std::move(path); }
    Error error() const { return error_; }
    QString errorText() const { return errorText_; }

private:
    bool fail(Error kind, int errorNumber);
    bool openUnnamed(const QString &folder);
    bool openNamed(const QString &folder);
    bool linkUnnamedTo(QString &linkedPath);
    void prepareOpened(const QString &folder);

    QString target_;
    QString namedTemp_; // empty while the data lives in an unnamed file
    mode_t createdMode_ = 0600; // the permissions the file was created with (umask applied)
    int fd_ = -1;
    Error error_ = Error::None;
    QString errorText_;
};
