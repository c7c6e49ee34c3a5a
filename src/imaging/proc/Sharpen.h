#pragma once

#include <QImage>

// Sharpens by adding `intensity` per cent (1..100, clamped) of the difference between each pixel
// and its neighbours: neighbourhood 4 uses the four edge neighbours, 8 (or any other value) all
// eight. Edges are clamped, alpha kept, palettes expanded. An intensity of 0 or less returns the
// image unchanged.
QImage SharpenImage(const QImage &image, int intensity, int neighbourhood);
