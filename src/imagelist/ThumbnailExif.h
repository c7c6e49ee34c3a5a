#pragma once

#include <QByteArray>
#include <QSize>

// The small JPEG a camera stores in the EXIF block of its photos, found without decoding the
// photo itself: reading it is far quicker than even a 1/8 decode of a large picture.
struct EmbeddedThumbnail {
    QByteArray jpeg;    // the embedded JPEG as stored
    QSize pictureSize;  // the photo's stored size (before its orientation is applied)
    int orientation = 1; // the photo's EXIF orientation, which the embedded JPEG shares
};

// Looks through the markers in front of a JPEG file's image data for its EXIF block and frame
// header; false when the data is not a JPEG or holds no embedded thumbnail.
bool FindEmbeddedThumbnail(const QByteArray &file, EmbeddedThumbnail &found);
