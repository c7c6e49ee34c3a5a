#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// A picture as a GIF frame stores it: one palette index per pixel and a colour table whose size
// is a power of two from 2 to 256.
struct GifIndexedImage {
    QImage Indexes; // Format_Indexed8; only the pixel bytes count, not its colour table
    QList<QRgb> Colors;
    int TransparentIndex = -1; // -1 when no pixel is transparent
};

// Reduces a bitmap to at most 256 colours with the ordered-dither reduction, unless it already
// is a palette image (Indexed8 or Mono). Pixels whose alpha is below 128 become one transparent
// index; when the reduced palette is full, its least used colour gives up its entry for it.
GifIndexedImage ToGifPalette(const QImage &bitmap);
