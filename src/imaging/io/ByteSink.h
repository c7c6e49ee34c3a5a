#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// Where a writer puts its bytes: a seekable, readable output (libtiff reads back what it wrote
// while linking pages). FileSink writes through a descriptor, normally an AtomicFile's;
// MemorySink into a byte array, for tests and fuzzing.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    [[nodiscard]] virtual bool write(const void *data, std::size_t size) = 0;
    // Reads up to size bytes at the current position; returns the count read, or -1.
    virtual qint64 read(void *data, std::size_t size) = 0;
    [[nodiscard]] virtual bool seek(qint64 position) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 size() const = 0;

    [[nodiscard]] bool write(const QByteArray &bytes) { return write(bytes.constData(), std::size_t(bytes.size())); }
};

class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool write(const void *data, std::size_t size) override;
    qint64 read(void *data, std::size_t size) override;
    bool seek(qint64 position) override;
    qint64 position() const override { return position_; }
    qint64 size() const override { return size_; }

private:
    int fd_;
    qint64 position_ = 0;
    qint64 size_ = 0;
};

class MemorySink final : public ByteSink {
public:
    bool write(const void *data, std::size_t size) override;
    qint64 read(void *data, std::size_t size) override;
    bool seek(qint64 position) override;
    qint64 position() const override { return position_; }
    qint64 size() const override { return bytes_.size(); }

    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};
