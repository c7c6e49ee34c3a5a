#pragma once

#include <QImage>

// The layouts the pixel operations run on. Converting every work-image format to one of these
// first lets each operation loop over one byte (grey) or four bytes (one QRgb) per pixel.
enum class PixelLayout { Grey, Rgb, Argb, PremultipliedArgb };

enum class AlphaMode { Straight, Premultiplied };

// Grayscale8, and Mono or Indexed8 with a grey palette without alpha; true-colour pixels are
// not scanned.
bool IsOpaqueGrey(const QImage &image);

// Grey for opaque grey pictures, ARGB (premultiplied when asked) for pictures with alpha, RGB
// otherwise.
PixelLayout NaturalLayout(const QImage &image, AlphaMode alpha);

QImage::Format FormatOf(PixelLayout layout);

// The picture in `layout`; a picture already in it is shared, not copied. Grey palettes become
// Grayscale8 through their colour table, so their levels come back exactly.
QImage ToLayout(const QImage &image, PixelLayout layout);

// Back to a work-image format: premultiplied pixels become straight ARGB32.
QImage FromLayout(const QImage &image);

void CopyResolution(const QImage &from, QImage &to);

inline quint8 ClampToByte(int value)
{
    return quint8(value < 0 ? 0 : value > 255 ? 255 : value);
}

// numerator / denominator rounded half away from zero; denominator > 0.
inline int DivideRounded(int numerator, int denominator)
{
    return numerator >= 0 ? (numerator + denominator / 2) / denominator
                          : -((-numerator + denominator / 2) / denominator);
}
