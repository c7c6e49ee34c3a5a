/*
 * Converts QImage rows into packed sample rows for the layouts SampleLayout lists. PackedRowBytes
 * gives the buffer size that PackRow then fills, one row at a time. MonoZeroIsDark and
 * PaletteIsGray inspect an image's colour table.
 */
#include "imaging/io/tiff/SampleRows.h"

#include <cstring>

qsizetype PackedRowBytes(SampleLayout layout, int width)
{
    switch (layout) {
    case SampleLayout::Bilevel:
        // Eight pixels a byte, rounded up: width 10 takes 2 bytes.
        return (qsizetype(width) + 7) / 8;
    case SampleLayout::Index4:
        // Two pixels a byte: width 5 takes 3 bytes.
        return (qsizetype(width) + 1) / 2;
    case SampleLayout::Index8:
    case SampleLayout::Gray8:
        return width;
    case SampleLayout::Rgb8:
        return qsizetype(width) * 3;
    case SampleLayout::Rgba8:
        return qsizetype(width) * 4;
    }
    // Reached only for a value outside the listed layouts.
    return 0;
}

void PackRow(const QImage &image, int y, SampleLayout layout, bool invertBits, uchar *out)
{
    const int width = image.width();
    const uchar *in = image.constScanLine(y);
    switch (layout) {
    case SampleLayout::Bilevel: {
        const qsizetype bytes = PackedRowBytes(layout, width);
        for (qsizetype i = 0; i < bytes; ++i)
            out[i] = invertBits ? uchar(~in[i]) : in[i];
        if (width % 8)
            out[bytes - 1] &= uchar(0xff << (8 - width % 8));
        break;
    }
    case SampleLayout::Index4:
        std::memset(out, 0, std::size_t(PackedRowBytes(layout, width)));
        for (int x = 0; x < width; ++x)
            out[x / 2] |= uchar((in[x] & 0x0f) << (x % 2 ? 0 : 4));
        break;
    case SampleLayout::Index8:
    case SampleLayout::Gray8:
        std::memcpy(out, in, std::size_t(width));
        break;
    case SampleLayout::Rgb8:
    case SampleLayout::Rgba8: {
        // RGB32 and ARGB32 rows are read as QRgb values and written red first.
        const auto *pixels = reinterpret_cast<const QRgb *>(in);
        const bool alpha = layout == SampleLayout::Rgba8;
        for (int x = 0; x < width; ++x) {
            *out++ = uchar(qRed(pixels[x]));
            *out++ = uchar(qGreen(pixels[x]));
            *out++ = uchar(qBlue(pixels[x]));
            if (alpha)
                *out++ = uchar(qAlpha(pixels[x]));
        }
        break;
    }
    }
}

bool MonoZeroIsDark(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    if (table.size() < 2)
        return true; // Qt's own default: 0 black, 1 white
    // Equal greys count as dark.
    return qGray(table[0]) <= qGray(table[1]);
}

bool PaletteIsGray(const QImage &image)
{
    for (QRgb colour : image.colorTable())
        if (qRed(colour) != qGreen(colour) || qGreen(colour) != qBlue(colour))
            return false;
    return true;
}
