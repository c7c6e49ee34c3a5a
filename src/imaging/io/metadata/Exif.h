#pragma once

#include <QByteArray>
#include <QImage>

// EXIF blocks are kept as their TIFF structure ("II*\0" or "MM\0*", no "Exif\0\0" prefix).

// The Orientation tag (1..8) of an EXIF block; 1 when absent or unreadable.
int ExifOrientation(const QByteArray &exif);

// Turns a picture stored with EXIF orientation 1..8 upright (2..8 mirror and/or rotate; 5..8
// exchange width and height). Other values return the image unchanged.
QImage ApplyExifOrientation(const QImage &image, int orientation);

// The EXIF block to store with a saved image: Orientation set to 1 (the pixels are upright),
// PixelXDimension/PixelYDimension set to the image's size and, with refreshThumbnail, the
// embedded JPEG thumbnail replaced by one made from the image (160 x 120 at most). Returns an
// empty block when the input is empty or cannot be parsed.
QByteArray ExifForSavedImage(const QByteArray &exif, const QImage &image, bool refreshThumbnail);

// The block with its Orientation tag set to 1 and every other byte unchanged, for a picture a
// reader has just turned upright. A block without the tag comes back as it is.
QByteArray ExifMarkedUpright(const QByteArray &exif);

// The block with the main image's XResolution/YResolution set to the given dots per inch (and
// ResolutionUnit to inches), every other byte unchanged; a block without them comes back as it
// is, and so does any block when either value is not positive.
QByteArray ExifWithResolution(const QByteArray &exif, double dpiX, double dpiY);

// XResolution/YResolution of the main image in dots per inch (centimetre units converted);
// false when either is absent, zero or the unit says "no absolute unit".
bool ExifResolution(const QByteArray &exif, double &dpiX, double &dpiY);
