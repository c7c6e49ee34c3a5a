#pragma once

// Helpers the small hand-written codecs (BMP, ICO, TGA, PCX, PNM) share.

#include "imaging/io/ByteSink.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <cmath>

// Dots per inch from pixels per metre (BMP, PNG) and back; 0 stays 0 ("unknown").
inline double DpiFromPelsPerMeter(double pelsPerMeter)
{
    // Whole pels per metre cannot hold most dpi values exactly: one decimal gives them back.
    return pelsPerMeter > 0 ? std::round(pelsPerMeter * 0.0254 * 10) / 10 : 0;
}
inline quint32 PelsPerMeterFromDpi(double dpi)
{
    return dpi > 0 ? quint32(std::lround(dpi / 0.0254)) : 0;
}

// The index of pixel x in a row of packed 1, 2, 4 or 8-bit values, most significant bits first.
inline int PackedIndex(const quint8 *row, int x, int bits)
{
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    default: return row[x];
    }
}

// Stores index at pixel x of a packed row that starts zeroed.
inline void SetPackedIndex(quint8 *row, int x, int bits, int index)
{
    switch (bits) {
    case 1: row[x >> 3] |= quint8((index & 1) << (7 - (x & 7))); break;
    case 4: row[x >> 1] |= quint8((index & 15) << (x & 1 ? 0 : 4)); break;
    default: row[x] = quint8(index); break;
    }
}

// A colour table grown to count entries with opaque black, so that every index a file may hold
// names a colour.
QList<QRgb> PaddedColorTable(QList<QRgb> table, int count);

// The bitmap in one of the work image's formats (Mono, Indexed8, Grayscale8, RGB32, ARGB32);
// other QImage formats become RGB32 or ARGB32.
QImage CanonicalBitmap(const QImage &image);

// True when an ARGB32 image has some alpha other than 0: files that store an alpha channel full
// of zeros mean "no alpha", not "invisible".
bool HasVisibleAlpha(const QImage &argb);

// Turns an ARGB32 image whose alpha is all zero into an opaque RGB32 one; others pass unchanged.
QImage OpaqueWhenAlphaIsEmpty(const QImage &argb);

// True when any colour of the table is not opaque.
bool ColorTableHasAlpha(const QList<QRgb> &table);

// Writes a finished file to the sink in chunks, reporting progress from 50 to 100 per cent
// (the encoding took the first half).
IOResult WriteEncodedFile(const QByteArray &file, ByteSink &sink, IOContext &context);
