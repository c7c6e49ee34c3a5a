#pragma once

#include <QByteArray>
#include <QtGlobal>

// Appends little-endian fields to a byte array: the writers of BMP, ICO, TGA and PCX build their
// headers with it.
class LittleEndianBuffer {
public:
    void u8(int value) { bytes_.append(char(value & 0xFF)); }
    void u16(int value)
    {
        u8(value);
        u8(value >> 8);
    }
    void u32(quint32 value)
    {
        u16(int(value & 0xFFFF));
        u16(int(value >> 16));
    }
    void raw(const void *data, qsizetype size) { bytes_.append(static_cast<const char *>(data), size); }
    void raw(const QByteArray &data) { bytes_.append(data); }
    void zeros(qsizetype count) { bytes_.append(count, '\0'); }
    // Overwrites a 32-bit field written earlier, for sizes known only at the end.
    void patch32(qsizetype offset, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[offset + i] = char((value >> (8 * i)) & 0xFF);
    }

    qsizetype size() const { return bytes_.size(); }
    QByteArray &bytes() { return bytes_; }
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};
