#include "imaging/io/pdf/RunLengthEncoder.h"

QByteArray RunLengthEncode(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 128 + 2);
    const qsizetype size = data.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype run = 1;
        while (i + run < size && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out += char(257 - run);
            out += data[i];
            i += run;
            continue;
        }
        // A literal stretch ends where a run of two or more begins.
        qsizetype length = 1;
        while (i + length < size && length < 128
               && !(i + length + 1 < size && data[i + length] == data[i + length + 1]))
            ++length;
        out += char(length - 1);
        out.append(data.constData() + i, length);
        i += length;
    }
    out += char(128);
    return out;
}
