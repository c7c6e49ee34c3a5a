#include "imaging/proc/Crop.h"

#include <algorithm>
#include <utility>

QImage CropImage(const QImage &image, int x1, int y1, int x2, int y2)
{
    if (image.isNull())
        return image;
    // Corners given the other way round name the same rectangle.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Clip in corner form, so far-away corners never overflow a width.
    const int left = std::max(x1, 0), right = std::min(x2, image.width() - 1);
    const int top = std::max(y1, 0), bottom = std::min(y2, image.height() - 1);
    if (left > right || top > bottom)
        return image;
    // QImage::copy keeps the format, the palette and the resolution, and shifts 1-bit rows.
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}
