#pragma once

#include <QImage>

// Grey by luminance (0.299 R + 0.587 G + 0.114 B): Format_Grayscale8 for pictures without alpha,
// ARGB32 with grey colours and the alpha kept otherwise.
QImage ConvertToGray(const QImage &image);

// Brightness, contrast and saturation in one pass, each 0 for no change:
//   brightness -255..255 is added to every colour channel;
//   contrast -100..100 scales the distance from mid-grey (128) by (100 + contrast) / 100;
//   saturation -100..100 scales the distance from the pixel's luminance by (100 + saturation) / 100
//   (-100 gives grey).
// Values outside the ranges are clamped. Alpha is kept; palettes are expanded.
QImage AdjustBrightnessContrastSaturation(const QImage &image, int brightness, int contrast, int saturation);
