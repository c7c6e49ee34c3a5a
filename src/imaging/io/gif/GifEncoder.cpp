/*
 * Writes a GIF through giflib's encoder, whose output writeData collects in pending_ rather than
 * sending it to the sink. Calls go start, then addFrame for each frame, then finish. Each frame's
 * bytes reach the sink only when the frame is whole, so a failed or aborted frame is cut from
 * pending_ and the sink keeps only whole frames. finish writes the trailer, flushes, and seeks
 * back to rewrite the screen size when a frame outgrew it.
 */
#include "imaging/io/gif/GifEncoder.h"

#include "imaging/io/gif/GifInterlace.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

GifEncoder::GifEncoder(ByteSink &sink) : sink_(sink) {}

GifEncoder::~GifEncoder()
{
    // An unfinished file is dropped here: bytes still in pending_ never reach the sink, and those
    // already flushed stay without a trailer.
    discard();
}

int GifEncoder::writeData(GifFileType *gif, const unsigned char *data, int length)
{
    auto *self = static_cast<GifEncoder *>(gif->UserData);
    self->pending_.append(reinterpret_cast<const char *>(data), length);
    // Appending never falls short, so the full length is always reported written.
    return length;
}

IOResult GifEncoder::giflibFailure(const char *what)
{
    // gif_ is normally set here, but the check keeps a missing handle from being dereferenced.
    const char *text = gif_ ? GifErrorString(gif_->Error) : nullptr;
    return IOResult::failed(QStringLiteral("Cannot write the GIF %1: %2")
                                .arg(QLatin1String(what), text ? QString::fromLatin1(text) : QStringLiteral("unknown error")));
}

IOResult GifEncoder::flush()
{
    const bool written = sink_.write(pending_);
    // pending_ is emptied even when the sink refuses, so a later flush does not resend these
    // bytes.
    pending_.clear();
    return written ? IOResult::success() : IOResult::failed(QStringLiteral("Cannot write the GIF data to the output"));
}

IOResult GifEncoder::start(QSize screen, bool loopForever)
{
    discard();
    if (screen.isEmpty() || screen.width() > 65535 || screen.height() > 65535)
        return IOResult::failed(QStringLiteral("A GIF cannot be %1 x %2 pixels").arg(screen.width()).arg(screen.height()));
    int error = 0;
    gif_ = EGifOpen(this, &GifEncoder::writeData, &error);
    if (!gif_) {
        const char *text = GifErrorString(error);
        return IOResult::failed(QStringLiteral("Cannot start the GIF: %1").arg(QLatin1String(text ? text : "unknown error")));
    }
    screen_ = neededScreen_ = screen;
    // Where the file begins in the sink, counting bytes still buffered; patchScreenSize seeks from
    // here.
    fileStart_ = sink_.position() + pending_.size();
    EGifSetGifVersion(gif_, true);
    // 8 bits of colour resolution, background index 0 and no global colour table: every frame
    // carries its own.
    if (EGifPutScreenDesc(gif_, screen.width(), screen.height(), 8, 0, nullptr) == GIF_ERROR)
        return giflibFailure("screen descriptor");
    if (loopForever) {
        static const char kApplication[] = "NETSCAPE2.0";
        static const unsigned char kLoopForever[] = {1, 0, 0}; // sub-block 1, loop count 0
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 11, kApplication) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            return giflibFailure("loop extension");
    }
    return IOResult::success();
}

IOResult GifEncoder::addFrame(const GifIndexedImage &image, const GifWriteParams &params, IOContext &context)
{
    if (!gif_)
        return IOResult::failed(QStringLiteral("The GIF file was not started"));
    const int width = image.Indexes.width();
    const int height = image.Indexes.height();
    if (width <= 0 || height <= 0)
        return IOResult::failed(QStringLiteral("There is no picture to save"));
    if (width > 65535 || height > 65535)
        return IOResult::failed(QStringLiteral("A GIF cannot be %1 x %2 pixels").arg(width).arg(height));

    std::vector<GifColorType> colors;
    for (const QRgb color : image.Colors)
        colors.push_back({GifByteType(qRed(color)), GifByteType(qGreen(color)), GifByteType(qBlue(color))});
    // ToGifPalette pads the table to a power of two, the length a GIF colour table must have.
    ColorMapObject *map = GifMakeMapObject(int(colors.size()), colors.data());
    if (!map)
        return IOResult::failed(QStringLiteral("Cannot make a GIF colour table of %1 entries").arg(colors.size()));

    // Where this frame's bytes begin in pending_; for the first frame the header is still buffered
    // before it, so truncating to here keeps the header.
    const qsizetype frameStart = pending_.size();
    GraphicsControlBlock control;
    // Disposal stays within 0..3; e.g. an Action of 5 is written as 3, restore previous.
    control.DisposalMode = std::clamp(params.Action, int(DISPOSAL_UNSPECIFIED), int(DISPOSE_PREVIOUS));
    control.UserInputFlag = false;
    // The delay field is 16 bits: 70000 hundredths becomes 65535.
    control.DelayTime = std::clamp(params.DelayTime, 0, 65535);
    control.TransparentColor = image.TransparentIndex;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const bool described = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
                           EGifPutImageDesc(gif_, 0, 0, width, height, params.Interlaced, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!described) {
        pending_.truncate(frameStart);
        return giflibFailure("frame header");
    }

    std::vector<int> order;
    if (params.Interlaced) {
        order = GifInterlacedRowOrder(height);
    } else {
        order.resize(std::size_t(height));
        std::iota(order.begin(), order.end(), 0);
    }
    // giflib masks the line it is given in place, so every row goes through a copy.
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    bool aborted = false;
    for (int i = 0; i < height; ++i) {
        // After an abort the frame is still completed with zeros, so that the encoder's state
        // stays sound for the next frame; those bytes are thrown away below.
        if (!aborted)
            std::memcpy(line.data(), image.Indexes.constScanLine(order[std::size_t(i)]), line.size());
        if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) {
            pending_.truncate(frameStart);
            return giflibFailure("pixel data");
        }
        // Progress is reported per row; once it asks to stop, rows are no longer copied from the
        // image.
        if (!aborted && !context.progress(i + 1, height)) {
            aborted = true;
            std::fill(line.begin(), line.end(), GifPixelType(0));
        }
    }
    // The zero-filled frame is thrown away, leaving pending_ as it was before this frame.
    if (aborted) {
        pending_.truncate(frameStart);
        return IOResult::aborted();
    }
    // The screen grows to hold every frame; e.g. a 100 x 50 screen and an 80 x 120 frame need 100
    // x 120.
    neededScreen_ = neededScreen_.expandedTo(QSize(width, height));
    return flush();
}

// giflib writes the screen descriptor before the first frame; the width and height are the
// little-endian 16-bit values right after the 6-byte signature.
IOResult GifEncoder::patchScreenSize()
{
    if (neededScreen_ == screen_)
        return IOResult::success();
    // Little-endian order: a width of 300 is written as 0x2C then 0x01.
    const unsigned char size[4] = {static_cast<unsigned char>(neededScreen_.width() & 0xFF),
                                   static_cast<unsigned char>(neededScreen_.width() >> 8),
                                   static_cast<unsigned char>(neededScreen_.height() & 0xFF),
                                   static_cast<unsigned char>(neededScreen_.height() >> 8)};
    const qint64 end = sink_.position();
    // Seeks back to the end afterwards so that later writes append rather than overwrite.
    if (!sink_.seek(fileStart_ + 6) || !sink_.write(size, sizeof size) || !sink_.seek(end))
        return IOResult::failed(QStringLiteral("Cannot write the GIF's screen size"));
    screen_ = neededScreen_;
    return IOResult::success();
}

IOResult GifEncoder::finish()
{
    if (!gif_)
        return IOResult::failed(QStringLiteral("The GIF file was not started"));
    int error = 0;
    // Closing writes the trailer through writeData into pending_; gif_ is cleared whatever the
    // outcome so discard does not close it again.
    const bool closed = EGifCloseFile(gif_, &error) != GIF_ERROR;
    gif_ = nullptr;
    if (!closed) {
        pending_.clear();
        return IOResult::failed(QStringLiteral("Cannot complete the GIF file"));
    }
    // The trailer reaches the sink before the header is patched, so the end patchScreenSize
    // returns to includes it.
    if (IOResult flushed = flush(); !flushed.ok())
        return flushed;
    return patchScreenSize();
}

void GifEncoder::discard()
{
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        gif_ = nullptr;
    }
    pending_.clear();
}
