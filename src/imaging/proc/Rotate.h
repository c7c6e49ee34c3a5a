#pragma once

#include <QImage>
#include <QRgb>

// Turns the picture by `degrees` counter-clockwise about its centre onto a canvas just large
// enough to hold it; the corners the picture does not cover take `background`. Multiples of 90
// degrees are exact (no resampling); other angles sample bilinearly, which smooths the edges.
// Any finite angle works (it is taken modulo 360); 0 and non-finite angles return the image
// unchanged. The result keeps Grayscale8 when picture and background are grey and opaque,
// ARGB32 when the picture has alpha, RGB32 otherwise (palettes are expanded).
QImage RotateImage(const QImage &image, double degrees, QRgb background);
