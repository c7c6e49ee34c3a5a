#pragma once

#include <QtGlobal>

// Turning the samples of one channel row into 8-bit values, and the colour conversions of the
// PSD colour modes that are not RGB.

// Converts `width` samples of `depth` bits (8, 16 or 32-bit float, big-endian) to 8 bits.
// Float samples are scaled from 0..1 as they are, as ImageMagick and most viewers do: the
// document's own colour profile, which would say how to tone-map them, is not applied.
void SamplesToEight(const quint8 *row, int depth, qint64 width, quint8 *out);

// CIE L*a*b* (PSD's 8-bit encoding, D50) to sRGB.
void LabToRgb(quint8 l, quint8 a, quint8 b, quint8 &red, quint8 &green, quint8 &blue);

// Undoes Photoshop's matting of a transparent composite against white.
quint8 UnmatteFromWhite(quint8 value, quint8 alpha);
