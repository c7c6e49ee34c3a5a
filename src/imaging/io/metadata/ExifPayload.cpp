/*
 * Strips an optional Exif prefix and returns the rest only when it starts with a TIFF byte-order
 * header; anything else gives an empty array.
 */
#include "imaging/io/metadata/ExifPayload.h"

QByteArray ExifPayload(const QByteArray &block)
{
    static const QByteArray prefix("Exif\0\0", 6);
    const QByteArray tiff = block.startsWith(prefix) ? block.mid(prefix.size()) : block;
    if (tiff.startsWith(QByteArray("II*\0", 4)) || tiff.startsWith(QByteArray("MM\0*", 4)))
        return tiff;
    return QByteArray();
}
