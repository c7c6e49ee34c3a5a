#include "imaging/io/gif/GifCompositor.h"

#include "imaging/io/PixelBudget.h"
#include "imaging/io/gif/GifFrameReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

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

// Draws and disposes of frames on one canvas, reporting progress as frames done out of the
// frames to draw.
class Compositor {
public:
    Compositor(GifFrameReader &reader, QImage &canvas, int framesToDraw, IOContext &context)
        : reader_(reader), canvas_(canvas), framesToDraw_(framesToDraw), context_(context)
    {
    }

    // Draws frame `number` (0-based) over the canvas; false when aborted.
    bool draw(const GifFrame &frame, int number)
    {
        const QRect visible = frame.Rect & canvas_.rect();
        if (!context_.progress(number, framesToDraw_))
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
        const bool complete = reader_.decodeFrame([&](int row, const quint8 *indexes) {
            const int y = frame.Rect.y() + row;
            if (y >= visible.top() && y <= visible.bottom()) {
                auto *out = reinterpret_cast<QRgb *>(canvas_.scanLine(y));
                const quint8 *in = indexes + (visible.left() - frame.Rect.x());
                for (int x = visible.left(); x <= visible.right(); ++x, ++in)
                    if (*in != transparent)
                        out[x] = colors[*in];
            }
            ++rowsDone;
            aborted = !context_.progress(qint64(number) * height + rowsDone, qint64(framesToDraw_) * height);
            return !aborted;
        });
        if (aborted)
            return false;
        if (!complete)
            warn(QStringLiteral("Frame %1: %2").arg(number + 1).arg(reader_.damage()));
        return true;
    }

    // Draws a frame that a later one follows, then disposes of it as it asks.
    bool drawAndDispose(const GifFrame &frame, int number)
    {
        const QRect visible = frame.Rect & canvas_.rect();
        const QImage under = frame.Disposal == DISPOSE_PREVIOUS && !visible.isEmpty() ? canvas_.copy(visible) : QImage();
        if (!draw(frame, number))
            return false;
        if (visible.isEmpty())
            return true;
        if (frame.Disposal == DISPOSE_BACKGROUND) {
            // Viewers clear to transparent rather than to the background colour.
            for (int y = visible.top(); y <= visible.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb *>(canvas_.scanLine(y)) + visible.left(), visible.width(), QRgb(0));
        } else if (frame.Disposal == DISPOSE_PREVIOUS) {
            pasteRows(canvas_, under, visible.topLeft());
        }
        return true;
    }

    QString warning() const { return warning_; }

private:
    void warn(const QString &why)
    {
        if (warning_.isEmpty())
            warning_ = why;
    }

    GifFrameReader &reader_;
    QImage &canvas_;
    int framesToDraw_;
    IOContext &context_;
    QString warning_;
};

} // namespace

IOResult CompositeGifFrame(const QByteArray &data, int index, IOContext &context, GifComposite &out)
{
    if (index < 0)
        return IOResult::failed(QStringLiteral("Invalid frame number %1").arg(index));
    GifFrameReader reader(data);
    if (IOResult result = openReader(reader); !result.ok())
        return result;

    GifFrame frame;
    if (!reader.nextFrame(frame))
        return IOResult::failed(noFrameMessage(reader, 0));

    // Only the first frame's size counts, not its position: a frame placed off the screen is
    // clipped away, as the GIF test suites expect.
    const int width = std::max(reader.screenWidth(), frame.Rect.width());
    const int height = std::max(reader.screenHeight(), frame.Rect.height());
    if (IOResult result = CheckPixelBudget(width, height); !result.ok())
        return result;
    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory for a %1 x %2 GIF canvas").arg(width).arg(height));
    canvas.fill(Qt::transparent);

    Compositor compositor(reader, canvas, index + 1, context);
    for (int number = 0; number < index; ++number) {
        if (!compositor.drawAndDispose(frame, number))
            return IOResult::aborted();
        if (!reader.nextFrame(frame))
            return IOResult::failed(noFrameMessage(reader, index));
    }
    if (!compositor.draw(frame, index))
        return IOResult::aborted();

    out.DelayTime = frame.DelayTime;
    out.ColorBits = frame.Colors.isEmpty() ? 8 : frame.ColorBits;
    out.FrameCount = index + 1;
    GifFrame later;
    while (reader.nextFrame(later))
        ++out.FrameCount;
    out.Xmp = reader.xmp();
    out.Canvas = hasTransparency(canvas) ? canvas : canvas.convertToFormat(QImage::Format_RGB32);
    if (!compositor.warning().isEmpty())
        return IOResult::salvaged(compositor.warning());
    return IOResult::success();
}

IOResult CountGifFrames(const QByteArray &data, int &count)
{
    count = 0;
    GifFrameReader reader(data);
    if (IOResult result = openReader(reader); !result.ok())
        return result;
    GifFrame frame;
    while (reader.nextFrame(frame))
        ++count;
    if (count == 0)
        return IOResult::failed(noFrameMessage(reader, 0));
    return IOResult::success();
}
