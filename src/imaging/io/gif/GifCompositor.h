#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/gif/GifFrameReader.h"

#include <QByteArray>
#include <QImage>

#include <memory>

// One frame of a GIF as a viewer shows it: frames 0..index drawn in turn on the canvas, each
// earlier one disposed of as its Graphics Control Extension says.
struct GifComposite {
    QImage Canvas;      // ARGB32 when any pixel is transparent, else RGB32
    int FrameCount = 0; // frames in the whole file
    int DelayTime = 0;  // the shown frame's delay in hundredths of a second
    int ColorBits = 8;  // bits per index of the shown frame's colour table
    QByteArray Xmp;
};

// The frames of one GIF composited in turn on a canvas it keeps between them, so that frame k
// costs one frame's decode when frame k - 1 was the one before; an earlier frame starts again
// from the first. The canvas is the logical screen, grown to the first frame's width and height
// when the screen is empty or smaller than that frame; every frame is clipped to it.
class GifCompositor {
public:
    explicit GifCompositor(QByteArray data);
    ~GifCompositor();
    GifCompositor(const GifCompositor &) = delete;
    GifCompositor &operator=(const GifCompositor &) = delete;

    IOResult composite(int index, IOContext &context, GifComposite &out);
    // Frames in the file, counted once without decoding any; an error when there are none.
    IOResult frameCount(int &count);

private:
    // What the last frame drawn asks to be done with its part of the canvas before the next one.
    struct Disposal {
        int method = 0;
        QRect visible;
        QImage under; // the canvas it covered, for "restore previous"
    };

    IOResult start();
    // Draws frame `number`, the `step`-th of `steps` this call draws; false when aborted.
    bool draw(int number, int step, int steps, IOContext &context);
    void dispose();
    void warn(const QString &why);

    const QByteArray data_;
    std::unique_ptr<GifFrameReader> reader_; // null until started, and after a read it broke off
    QImage canvas_;
    GifFrame frame_;   // the frame the reader is on
    int drawn_ = -1;   // the number of frame_ once it is drawn on the canvas
    Disposal pending_; // of frame drawn_
    QString warning_;  // the first damage met since the first frame
    int count_ = -1;
    IOResult counted_;
    QByteArray xmp_;
};

// Frames in the file, counted without decoding any; an error when there are none.
IOResult CountGifFrames(const QByteArray &data, int &count);
