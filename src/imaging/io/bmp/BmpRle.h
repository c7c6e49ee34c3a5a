#pragma once

#include "imaging/io/IOContext.h"

#include <QImage>

class LittleEndianBuffer;

// Appends the pixels of an Indexed8 image as an RLE8 (or, with rle4, RLE4: indices below 16)
// stream, bottom row first, ended by the end-of-bitmap code. False when the context asked to stop;
// progress runs from 0 to 50.
bool AppendRlePixels(LittleEndianBuffer &out, const QImage &indexed, bool rle4, IOContext &context);
