#pragma once

#include "imaging/io/IOParams.h"

#include <QImage>

// The image every source is loaded into, processed in and saved from.
//
// Bitmap formats: readers deliver one of Format_Mono (1 bit), Format_Indexed8 (a palette of at
// most 256 colours, alpha allowed in the colour table), Format_Grayscale8, Format_RGB32 and
// Format_ARGB32 (not premultiplied). Samples wider than 8 bits are reduced to 8 on load, CMYK and
// other colour spaces are converted to RGB.
//
// Writers choose the depth they store from the bitmap's format: Mono gives 1 bit, Indexed8 a
// palette (4 bits when Params.BitsPerSample is 4 and the format can hold it, else 8), Grayscale8
// 8-bit grey, RGB32 24-bit colour, ARGB32 32-bit colour with alpha where the format holds alpha
// (24-bit colour otherwise, alpha dropped). A format that cannot hold the bitmap's depth stores
// the nearest depth it can.
struct WorkImage {
    QImage Bitmap;
    IOParams Params;

    bool hasAlpha() const { return Bitmap.hasAlphaChannel(); }
};
