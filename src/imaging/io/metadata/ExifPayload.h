#pragma once

#include <QByteArray>

// EXIF as the TIFF structure the work image keeps: WebP chunks, PSD resources and ImageMagick
// profiles sometimes carry the "Exif\0\0" prefix of JPEG's APP1 marker in front of it.
QByteArray ExifPayload(const QByteArray &block);
