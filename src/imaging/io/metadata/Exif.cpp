// Placeholder until the EXIF editor lands.
#include "imaging/io/metadata/Exif.h"

int ExifOrientation(const QByteArray &)
{
    return 1;
}

QImage ApplyExifOrientation(const QImage &image, int)
{
    return image;
}

QByteArray ExifForSavedImage(const QByteArray &exif, const QImage &, bool)
{
    return exif;
}
