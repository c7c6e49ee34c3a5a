#pragma once

#include <QImage>

// Gaussian blur with standard deviation `radius` pixels (the kernel reaches 3 radii), separable,
// edges clamped, alpha premultiplied during the blur. A radius of 0 or less returns the image.
QImage GaussianBlur(const QImage &image, double radius);
