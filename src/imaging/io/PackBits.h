#pragma once

#include <QByteArray>
#include <QtGlobal>

// PackBits run-length coding: rows of PSD channels, and (ended by 128) PDF's RunLengthDecode
// streams.

// Decodes one row of `size` bytes from the packed bytes [in, in + inSize) into out. Returns false
// when the packed data ends or overruns the row before the row is full; the part decoded stays.
bool UnpackBitsRow(const quint8 *in, qint64 inSize, quint8 *out, qint64 size);

// Appends the packed form of [row, row + size) to out.
void PackBitsRow(const quint8 *row, qint64 size, QByteArray &out);
