#pragma once

#include <QByteArray>

// PDF's RunLengthDecode coding: runs of 2..128 equal bytes as (257 - n, byte), other bytes as
// (n - 1, n bytes), ended by 128.
QByteArray RunLengthEncode(const QByteArray &data);
