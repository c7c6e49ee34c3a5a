#pragma once

#include "imaging/io/ByteSink.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOParams.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/gif/GifPalette.h"

#include <QByteArray>
#include <QSize>

struct GifFileType;

// Writes a GIF89a file through giflib, one whole frame at a time: giflib's output collects in
// memory and reaches the sink only when a frame is complete, so a frame that fails or is aborted
// leaves the sink holding a file that the trailer completes.
class GifEncoder {
public:
    explicit GifEncoder(ByteSink &sink);
    ~GifEncoder();
    GifEncoder(const GifEncoder &) = delete;
    GifEncoder &operator=(const GifEncoder &) = delete;

    bool started() const { return gif_ != nullptr; }

    // Begins the file with a logical screen of this size and no global colour table; with
    // loopForever, the NETSCAPE2.0 extension that makes viewers repeat the animation.
    IOResult start(QSize screen, bool loopForever);
    // Adds a frame at the top left with its own colour table, whole, and a Graphics Control
    // Extension with the delay, disposal and transparent index. A frame larger than the screen
    // grows it: frames of a document keep their own sizes.
    IOResult addFrame(const GifIndexedImage &image, const GifWriteParams &params, IOContext &context);
    // Writes the trailer, and the final screen size into the header when a frame grew it.
    IOResult finish();
    // Forgets an unfinished file, including whatever did not reach the sink.
    void discard();

private:
    static int writeData(GifFileType *gif, const unsigned char *data, int length);
    IOResult flush();
    IOResult patchScreenSize();
    IOResult giflibFailure(const char *what);

    ByteSink &sink_;
    GifFileType *gif_ = nullptr;
    // The screen size the header states, and the size the frames need.
    QSize screen_;
    QSize neededScreen_;
    qint64 fileStart_ = 0;
    QByteArray pending_;
};
