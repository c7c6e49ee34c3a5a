#pragma once

#include <QImage>
#include <QRgb>

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };

// Puts the picture, unscaled, on a canvas of width x height: a larger canvas adds new area in
// background with alpha newAreaAlpha, a smaller one cuts the picture. Centred offsets are
// (new - old) / 2 truncated toward zero, so a cut takes (old - new) / 2 from the left or top.
// Grey pictures stay grey when the new area is opaque grey; palette pictures become RGB32, or
// ARGB32 when the picture or the new area has alpha. A size below 1 or beyond the pixel budget
// gives a null image.
QImage ResizeCanvas(const QImage &image, int width, int height, HorizontalAlign horizontal, VerticalAlign vertical,
                    int newAreaAlpha, QRgb background);

// A record colour 0x00BBGGRR as an opaque QRgb.
inline QRgb RecordColorToRgb(quint32 color)
{
    return qRgb(int(color & 0xff), int((color >> 8) & 0xff), int((color >> 16) & 0xff));
}
