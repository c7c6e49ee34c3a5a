#pragma once

#include <QByteArray>
#include <QString>

// A file opened for reading, closed when the object goes. Reads go by offset, so the parts a
// caller needs (the first bytes, the last, then the rest) come from one open file.
class ReadOnlyFile {
public:
    // errno tells why when isOpen() is false.
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The size when the file was opened; a file may grow or shrink later, and reads see that.
    qint64 size() const { return size_; }
    bool isRegularFile() const { return regular_; }

    // Up to `size` bytes from `offset`, fewer at the file's end. False with errno set on a read
    // error (a folder gives EISDIR).
    bool readAt(qint64 offset, qsizetype size, QByteArray &bytes) const;
    // Reads on from content.size() (the start already read) to the file's end as it is now.
    // False with errno set on a read error, or with EFBIG when the file is larger than maxSize
    // bytes; content is emptied then.
    bool readOn(QByteArray &content, qsizetype maxSize) const;

private:
    // Fills up to `size` bytes from `offset`; the count read, or -1 with errno set.
    qsizetype readInto(char *buffer, qsizetype size, qint64 offset) const;

    int fd_ = -1;
    qint64 size_ = 0;
    bool regular_ = false;
};
