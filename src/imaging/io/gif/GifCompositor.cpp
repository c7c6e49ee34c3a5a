#include "imaging/io/gif/GifCompositor.h"

#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// An LZW code of n bits gives at most 2^n pixels, the longest string its dictionary then holds,
// and codes grow to 12 bits: no byte of a GIF stands for more than 4096 pixels of its canvas.
constexpr qint64 kLzwExpansion = 4096;

IOResult openReader(GifFrameReader &reader)
{
    if (!reader.open())
        return IOResult::cannotOpen(QStringLiteral("Not a readable GIF file: %1").arg(reader.error()));
    return IOResult::success();
}

QString noFrameMessage(const GifFrameReader &reader, int index)
{
    const QString why = reader.damage().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reader.damage());
    if (index == 0)
        return QStringLiteral("The GIF file holds no frame%1").arg(why);
    return QStringLiteral("The GIF file has no frame %1%2").arg(index + 1).arg(why);
}

void pasteRows(QImage &canvas, const QImage &part, const QPoint &at)
{
    const std::size_t bytes = std::size_t(part.width()) * sizeof(QRgb);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(canvas.scanLine(at.y() + y)) + at.x(), part.constScanLine(y), bytes);
}

bool hasTransparency(const QImage &canvas)
{
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        if (std::any_of(row, row + canvas.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }))
            return true;
    }
    return false;
}

} // namespace

GifCompositor::GifCompositor(QByteArray data) : data_(std::move(data)) {}

GifCompositor::~GifCompositor() = default;

void GifCompositor::warn(const QString &why)
{
    if (warning_.isEmpty())
        warning_ = why;
}

IOResult GifCompositor::start()
{
    reader_.reset();
    drawn_ = -1;
    pending_ = Disposal();
    warning_.clear();
    auto reader = std::make_unique<GifFrameReader>(data_);
    if (IOResult result = openReader(*reader); !result.ok())
        return result;
    if (!reader->nextFrame(frame_))
        return IOResult::failed(noFrameMessage(*reader, 0));

    // Only the first frame's size counts, not its position: a frame placed off the screen is
    // clipped away, as the GIF test suites expect.
    const int width = std::max(reader->screenWidth(), frame_.Rect.width());
    const int height = std::max(reader->screenHeight(), frame_.Rect.height());
    if (IOResult result = CheckPixelBudget(width, height); !result.ok())
        return result;
    // A canvas of one palette index a pixel that the whole file could not fill is a claim, not
    // a picture: a few bytes must not cost a gigabyte.
    if (IOResult result = CheckDataCanHold(width, height, qint64(width) * height, data_.size(), kLzwExpansion);
        !result.ok())
        return result;
    canvas_ = QImage(width, height, QImage::Format_ARGB32);
    if (canvas_.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory for a %1 x %2 GIF canvas").arg(width).arg(height));
    canvas_.fill(Qt::transparent);
    reader_ = std::move(reader);
    return IOResult::success();
}

bool GifCompositor::draw(int number, int step, int steps, IOContext &context)
{
    const GifFrame &frame = frame_;
    const QRect visible = frame.Rect & canvas_.rect();
    pending_ = {frame.Disposal, visible,
                frame.Disposal == DISPOSE_PREVIOUS && !visible.isEmpty() ? canvas_.copy(visible) : QImage()};
    if (!context.progress(step, steps))
        return false;
    if (frame.Rect.isEmpty())
        warn(QStringLiteral("Frame %1 is %2 x %3 pixels").arg(number + 1).arg(frame.Rect.width()).arg(frame.Rect.height()));
    if (visible.isEmpty())
        return true;
    if (frame.Colors.isEmpty())
        warn(QStringLiteral("Frame %1 has no colour table").arg(number + 1));

    // Indexes past the table show black; the transparent index leaves the canvas alone.
    std::array<QRgb, 256> colors;
    colors.fill(qRgb(0, 0, 0));
    std::copy(frame.Colors.begin(), frame.Colors.end(), colors.begin());
    const int transparent = frame.TransparentIndex;

    int rowsDone = 0;
    bool aborted = false;
    const int height = frame.Rect.height();
    const bool complete = reader_->decodeFrame([&](int row, const quint8 *indexes) {
        const int y = frame.Rect.y() + row;
        if (y >= visible.top() && y <= visible.bottom()) {
            auto *out = reinterpret_cast<QRgb *>(canvas_.scanLine(y));
            const quint8 *in = indexes + (visible.left() - frame.Rect.x());
            for (int x = visible.left(); x <= visible.right(); ++x, ++in)
                if (*in != transparent)
                    out[x] = colors[*in];
        }
        ++rowsDone;
        aborted = !context.progress(qint64(step) * height + rowsDone, qint64(steps) * height);
        return !aborted;
    });
    if (aborted)
        return false;
    if (!complete)
        warn(QStringLiteral("Frame %1: %2").arg(number + 1).arg(reader_->damage()));
    return true;
}

void GifCompositor::dispose()
{
    const QRect &visible = pending_.visible;
    if (visible.isEmpty())
        return;
    if (pending_.method == DISPOSE_BACKGROUND) {
        // Viewers clear to transparent rather than to the background colour.
        for (int y = visible.top(); y <= visible.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(canvas_.scanLine(y)) + visible.left(), visible.width(), QRgb(0));
    } else if (pending_.method == DISPOSE_PREVIOUS) {
        pasteRows(canvas_, pending_.under, visible.topLeft());
    }
    pending_ = Disposal();
}

IOResult GifCompositor::composite(int index, IOContext &context, GifComposite &out)
{
    if (index < 0)
        return IOResult::failed(QStringLiteral("Invalid frame number %1").arg(index));
    // The canvas holds frame drawn_ until the next one is drawn: a later frame goes on from it.
    if (!reader_ || index < drawn_) {
        if (IOResult result = start(); !result.ok())
            return result;
    }
    const int steps = index - drawn_;
    for (int step = 0; drawn_ < index; ++step) {
        if (drawn_ >= 0) {
            dispose();
            if (!reader_->nextFrame(frame_)) {
                const QString why = noFrameMessage(*reader_, index);
                reader_.reset();
                return IOResult::failed(why);
            }
        }
        if (!draw(drawn_ + 1, step, steps, context)) {
            reader_.reset(); // the canvas holds part of a frame
            return IOResult::aborted();
        }
        ++drawn_;
    }

    int count = 0;
    if (IOResult counted = frameCount(count); !counted.ok())
        return counted;
    out.DelayTime = frame_.DelayTime;
    out.ColorBits = frame_.Colors.isEmpty() ? 8 : frame_.ColorBits;
    out.FrameCount = count;
    out.Xmp = xmp_;
    out.Canvas = hasTransparency(canvas_) ? canvas_ : canvas_.convertToFormat(QImage::Format_RGB32);
    if (!warning_.isEmpty())
        return IOResult::salvaged(warning_);
    return IOResult::success();
}

IOResult GifCompositor::frameCount(int &count)
{
    if (count_ < 0) {
        count_ = 0;
        GifFrameReader reader(data_);
        counted_ = openReader(reader);
        if (counted_.ok()) {
            GifFrame frame;
            while (reader.nextFrame(frame))
                ++count_;
            xmp_ = reader.xmp();
            if (count_ == 0)
                counted_ = IOResult::failed(noFrameMessage(reader, 0));
        }
    }
    count = count_;
    return counted_;
}

IOResult CountGifFrames(const QByteArray &data, int &count)
{
    return GifCompositor(data).frameCount(count);
}
