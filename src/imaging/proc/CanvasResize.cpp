/*
 * Places a picture, unscaled, on a canvas of a new size. The alignment picks an offset, which may
 * be negative when the canvas is smaller. The output format follows the picture and the fill
 * colour, the whole canvas is filled, and only the rows where picture and canvas overlap are
 * copied byte for byte.
 */
#include "imaging/proc/CanvasResize.h"

#include "imaging/io/PixelBudget.h"


#include <algorithm>

namespace {

// Case 0 is Left or Top and case 2 is Right or Bottom, by the enums' order. Centring canvas 10 on
// picture 15 gives -5 / 2 = -2, so 2 columns are cut on the left and 3 on the right.
int offset(int canvas, int picture, int align)
{
    switch (align) {
    case 0: return 0;
    case 2: return canvas - picture;
    default: return (canvas - picture) / 2; // C++ division truncates toward zero
    }
}

} // namespace

QImage ResizeCanvas(const QImage &image, int width, int height, HorizontalAlign horizontal, VerticalAlign vertical,
                    int newAreaAlpha, QRgb background)
{
    if (width < 1 || height < 1 || image.isNull() || CheckPixelBudget(width, height).status != IOStatus::Ok)
        return QImage();
    newAreaAlpha = std::clamp(newAreaAlpha, 0, 255);
    const int x = offset(width, image.width(), int(horizontal));
    const int y = offset(height, image.height(), int(vertical));

    // Grey output needs a fill whose red, green and blue are equal, because a Grayscale8 fill
    // takes only the red level.
    const bool greyFill = qRed(background) == qGreen(background) && qGreen(background) == qBlue(background);
    QImage::Format format = QImage::Format_RGB32;
    if (image.format() == QImage::Format_Grayscale8 && greyFill && newAreaAlpha == 255)
        format = QImage::Format_Grayscale8;
    else if (image.hasAlphaChannel() || newAreaAlpha < 255)
        format = QImage::Format_ARGB32;

    const QImage src = image.format() == format ? image : image.convertToFormat(format);
    QImage out(width, height, format);
    if (format == QImage::Format_Grayscale8)
        out.fill(qRed(background));
    else
        out.fill(qRgba(qRed(background), qGreen(background), qBlue(background), newAreaAlpha));

    // Copy the overlapping rows directly: no blending, the picture's own alpha is kept.
    const int bpp = src.depth() / 8;
    // Clips to the overlap. With a negative x, copying starts at canvas column 0 and source column
    // -x.
    const int left = std::max(0, x), right = std::min(width, x + src.width());
    const int top = std::max(0, y), bottom = std::min(height, y + src.height());
    for (int row = top; row < bottom && left < right; ++row) {
        const uchar *s = src.constScanLine(row - y) + (left - x) * bpp;
        std::copy_n(s, (right - left) * bpp, out.scanLine(row) + left * bpp);
    }
    // The canvas keeps the picture's resolution, since a new QImage has a default one.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}
