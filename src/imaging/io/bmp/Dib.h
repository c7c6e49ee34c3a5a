#pragma once

// Device-independent bitmaps: the header, palette and pixel rows that BMP files and the bitmap
// entries of ICO/CUR files share.

#include "imaging/io/ByteReader.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <array>

enum DibCompression : quint32 {
    dibRgb = 0,
    dibRle8 = 1,
    dibRle4 = 2,
    dibBitfields = 3,
    dibJpeg = 4,
    dibPng = 5,
    dibAlphaBitfields = 6,
};

struct DibInfo {
    quint32 HeaderSize = 0;
    int Width = 0;
    int Height = 0; // rows, always positive
    bool TopDown = false;
    int BitCount = 0;
    quint32 Compression = dibRgb;
    std::array<quint32, 4> Masks{}; // red, green, blue, alpha
    QList<QRgb> Palette;              // padded so that every index of BitCount names a colour
    int PaletteColors = 0;            // the colours the file really holds
    quint32 ImageSize = 0;            // the header's pixel data size, 0 when not given
    QString Problem; // an oddity that does not stop decoding, reported as a warning
    double DpiX = 0;
    double DpiY = 0;
    qint64 PaletteEnd = 0; // where the palette ends, relative to the data the header was read from
    bool AlphaInRgb32 = false; // icons keep alpha in the unused byte of 32-bit BI_RGB pixels
};

// Reads the DIB header, masks and palette at the reader's position. pixelOffset, when not
// negative, is where the pixels start (a BMP file's bfOffBits): the palette must end before it.
IOResult ReadDibHeader(ByteReader &reader, qint64 pixelOffset, DibInfo &info);

// Decodes the pixel rows that start at data. Formats: 1 bit → Mono, 2/4/8 bits and RLE →
// Indexed8, 16/24/32 bits → RGB32, or ARGB32 with an alpha mask (or AlphaInRgb32). Truncated
// data or a cut-off RLE stream give a partial image and a warning; data that could not fill the
// rows the header claims (CheckDataCanHold) is refused with CannotOpen before anything is allocated.
IOResult DecodeDibPixels(const DibInfo &info, const quint8 *data, qint64 size, QImage &image, QString &warning,
                         IOContext &context);

// Bytes of one stored row of width pixels at bitCount bits, padded to 32 bits.
inline qint64 DibStride(qint64 width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Appends a 40-byte BITMAPINFOHEADER.
class LittleEndianBuffer;
void AppendInfoHeader(LittleEndianBuffer &out, int width, int height, int bitCount, quint32 compression,
                      quint32 imageSize, double dpiX, double dpiY, int colorsUsed);
// Appends colours as BGRX quadruples.
void AppendPalette(LittleEndianBuffer &out, const QList<QRgb> &palette);
// Appends the rows of a Mono, Indexed8 (1, 4 or 8 bits), RGB32 (24 bits) or ARGB32 (32 bits)
// image bottom-up, each padded to 32 bits. False when the context asked to stop; progress runs
// from 0 to 50.
bool AppendDibRows(LittleEndianBuffer &out, const QImage &image, int bitCount, IOContext &context);
