#pragma once

#include <QImage>
#include <QRgb>

// Colour-depth operations on the work image's bitmap. Each returns a new bitmap in one of the
// work image's formats (see WorkImage.h) and leaves its argument alone.

// Drops the alpha channel. With merge, every pixel is blended onto background first; without,
// the colour values stay as they are and only the alpha goes. Images without alpha come back
// unchanged.
QImage RemoveAlpha(const QImage &image, bool merge, QRgb background);

// 24-bit true colour (Format_RGB32), alpha dropped without merging.
QImage ConvertTo24Bit(const QImage &image);

// A palette of at most `colors` entries (2, 16 or 256) with ordered dithering: Format_Mono for
// 2 colours (black and white), Format_Indexed8 otherwise. Alpha is dropped without merging.
QImage ConvertToPalette(const QImage &image, int colors);

// Format_ARGB32 with every alpha value 255 when the image has no alpha channel; an image that
// has one is returned as ARGB32 with its alpha kept.
QImage AttachOpaqueAlpha(const QImage &image);
