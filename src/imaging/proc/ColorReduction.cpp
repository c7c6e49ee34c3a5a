// Placeholder until the ordered-dither reductions land.
#include "imaging/proc/ColorReduction.h"

QImage RemoveAlpha(const QImage &image, bool, QRgb)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage ConvertTo24Bit(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage ConvertToPalette(const QImage &image, int colors)
{
    return image.convertToFormat(colors <= 2 ? QImage::Format_Mono : QImage::Format_Indexed8, Qt::OrderedDither);
}

QImage AttachOpaqueAlpha(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}
