#pragma once

#include <QImage>

// Keeps the rectangle from (x1, y1) to (x2, y2), both corners included: the result is
// x2 - x1 + 1 by y2 - y1 + 1 pixels. The rectangle is first clipped to the picture; when nothing
// of it lies inside, the picture is returned unchanged. The format is kept.
QImage CropImage(const QImage &image, int x1, int y1, int x2, int y2);
