#pragma once

#include <QImage>

#include <functional>

enum class ResampleFilter { Nearest, Bilinear, Bicubic };

// Scales the whole picture to exactly width x height.
//
// Works separably, one pass per axis with weights computed once per output row and column, in
// fixed point on 8-bit samples, one output row at a time: the vertical pass first, because it runs
// over whole rows and vectorises, then the horizontal one on that row while it is still in the
// cache, so no picture of the intermediate size is made. When shrinking, the kernel
// widens with the scale so every source pixel contributes (no aliasing). Pictures with alpha are
// resampled premultiplied, so transparent pixels do not darken the edges.
//
// Nearest keeps the format (a palette picture keeps its palette, a 1-bit one stays 1-bit);
// bilinear and bicubic give Grayscale8 for grey pictures, ARGB32 for pictures with alpha and
// RGB32 for every other. A width or height below 1, or a size beyond the pixel budget, returns
// a null image.
//
// `breathe`, when given, is called every few dozen rows, so that a caller on the user
// interface's thread can let it handle what is pending while a large picture is resampled.
QImage ResampleImageTo(const QImage &image, int width, int height, ResampleFilter filter,
                       const std::function<void()> &breathe = {});
