#include "imaging/io/PackBits.h"

#include <cstring>

bool UnpackBitsRow(const quint8 *in, qint64 inSize, quint8 *out, qint64 size)
{
    qint64 pos = 0, filled = 0;
    while (filled < size) {
        if (pos >= inSize)
            return false;
        const int header = qint8(in[pos++]);
        if (header >= 0) { // header + 1 literal bytes
            const qint64 count = header + 1;
            if (pos + count > inSize || filled + count > size)
                return false;
            std::memcpy(out + filled, in + pos, std::size_t(count));
            pos += count;
            filled += count;
        } else if (header != -128) { // 1 - header copies of the next byte
            const qint64 count = 1 - header;
            if (pos >= inSize || filled + count > size)
                return false;
            std::memset(out + filled, in[pos++], std::size_t(count));
            filled += count;
        } // -128 is a no-op
    }
    return true;
}

void PackBitsRow(const quint8 *row, qint64 size, QByteArray &out)
{
    qint64 pos = 0;
    while (pos < size) {
        // A run of at least 3 equal bytes is worth a repeat packet.
        qint64 run = 1;
        while (pos + run < size && run < 128 && row[pos + run] == row[pos])
            ++run;
        if (run >= 3) {
            out.append(char(1 - run));
            out.append(char(row[pos]));
            pos += run;
            continue;
        }
        // Literal bytes up to the next run of 3 or the packet limit.
        qint64 end = pos;
        while (end < size && end - pos < 128) {
            if (end + 2 < size && row[end] == row[end + 1] && row[end] == row[end + 2])
                break;
            ++end;
        }
        out.append(char(end - pos - 1));
        out.append(reinterpret_cast<const char *>(row + pos), end - pos);
        pos = end;
    }
}
