/*
 * Encodes the whole buffer as one PackBits sequence and ends it with the end-of-data byte.
 */
#include "imaging/io/pdf/RunLengthEncoder.h"

#include "imaging/io/PackBits.h"

QByteArray RunLengthEncode(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 128 + 2);
    PackBitsRow(reinterpret_cast<const quint8 *>(data.constData()), data.size(), out);
    out += char(128); // end of data
    return out;
}
