#pragma once

#include <QString>
#include <cstddef>

// Writes a file so that it appears whole or not at all. The data goes to an unnamed (or, where
// the file system cannot do that, a hidden temporary) file in the target's folder; commit() moves
// it over the target in one rename. A failed or abandoned write leaves the folder as it was, and a
// file of the target's name that existed before is replaced only by a complete new one.
class AtomicFile {
public:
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
    Error error() const { return error_; }
    QString errorText() const { return errorText_; }

private:
    bool fail(Error kind, int errorNumber);
    bool openUnnamed(const QString &folder);
    bool openNamed(const QString &folder);
    bool linkUnnamedTo(QString &linkedPath);

    QString target_;
    QString namedTemp_; // empty while the data lives in an unnamed file
    int fd_ = -1;
    Error error_ = Error::None;
    QString errorText_;
};
