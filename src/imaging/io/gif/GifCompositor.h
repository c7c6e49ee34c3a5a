#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"

#include <QByteArray>
#include <QImage>

// One frame of a GIF as a viewer shows it: frames 0..index drawn in turn on the canvas, each
// earlier one disposed of as its Graphics Control Extension says.
struct GifComposite {
    QImage Canvas;      // ARGB32 when any pixel is transparent, else RGB32
    int FrameCount = 0; // frames in the whole file
    int DelayTime = 0;  // the shown frame's delay in hundredths of a second
    int ColorBits = 8;  // bits per index of the shown frame's colour table
    QByteArray Xmp;
};

// The canvas is the logical screen, grown to the first frame's width and height when the screen
// is empty or smaller than that frame; every frame is clipped to it.
IOResult CompositeGifFrame(const QByteArray &data, int index, IOContext &context, GifComposite &out);

// Frames in the file, counted without decoding any; an error when there are none.
IOResult CountGifFrames(const QByteArray &data, int &count);
