#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>

// Bounds-checked reading of a file held in memory, for the readers of small binary formats.
// Every read past the end returns zero and sets failed(), so a parser can read a whole header
// and check once.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data) : data_(reinterpret_cast<const quint8 *>(data.data())), size_(data.size()) {}
    ByteReader(const quint8 *data, qint64 size) : data_(data), size_(size) {}

    qint64 size() const { return size_; }
    qint64 position() const { return pos_; }
    qint64 remaining() const { return size_ - pos_; }
    bool failed() const { return failed_; }
    bool seek(qint64 position)
    {
        if (position < 0 || position > size_)
            return fail();
        pos_ = position;
        return true;
    }
    bool skip(qint64 count) { return seek(pos_ + count); }

    quint8 u8() { return available(1) ? data_[pos_++] : 0; }
    quint16 u16le() { quint16 lo = u8(); return quint16(lo | (u8() << 8)); }
    quint16 u16be() { quint16 hi = u8(); return quint16((hi << 8) | u8()); }
    quint32 u32le() { quint32 lo = u16le(); return lo | (quint32(u16le()) << 16); }
    quint32 u32be() { quint32 hi = u16be(); return (hi << 16) | u16be(); }
    qint32 s32le() { return qint32(u32le()); }
    qint32 s32be() { return qint32(u32be()); }
    // Copies count bytes; false (and nothing copied) when fewer remain.
    bool bytes(void *out, qint64 count)
    {
        if (count < 0 || !available(count))
            return false;
        std::memcpy(out, data_ + pos_, std::size_t(count));
        pos_ += count;
        return true;
    }
    // The bytes at the current position without copying; nullptr when fewer than count remain.
    const quint8 *peek(qint64 count) const { return count >= 0 && count <= size_ - pos_ ? data_ + pos_ : nullptr; }

private:
    bool available(qint64 count)
    {
        if (count <= size_ - pos_)
            return true;
        pos_ = size_;
        return fail();
    }
    bool fail()
    {
        failed_ = true;
        return false;
    }

    const quint8 *data_;
    qint64 size_;
    qint64 pos_ = 0;
    bool failed_ = false;
};
