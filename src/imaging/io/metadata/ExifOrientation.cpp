/*
 * Maps each EXIF orientation value to the QImage mirror and quarter-turn rotation that undoes it.
 * Values 5 to 8 go through a 90 or 270 degree turn and so exchange width and height.
 */
#include "imaging/io/metadata/Exif.h"

#include <QTransform>

QImage ApplyExifOrientation(const QImage &image, int orientation)
{
    // Rotations by quarter turns are exact pixel moves in QImage::transformed.
    const auto rotated = [&image](int degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5: // transpose
        return rotated(90).mirrored(true, false);
    case 6:
        return rotated(90);
    case 7: // transverse
        return rotated(90).mirrored(false, true);
    case 8:
        return rotated(270);
    default:
        return image;
    }
}
