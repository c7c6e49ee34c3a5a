/*
 * Maps the work image's formats onto the few layouts the pixel operations loop over, and back
 * again. NaturalLayout picks a layout from the alpha channel and from greyness, which IsOpaqueGrey
 * judges only by format and palette. ToLayout converts into that layout, turning grey palettes
 * into Grayscale8 through their colour table. FromLayout turns premultiplied results back into
 * straight ARGB32.
 */
#include "imaging/proc/PixelLayout.h"

#include <algorithm>
#include <array>

namespace {

bool isPalette(const QImage &image)
{
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
           image.format() == QImage::Format_MonoLSB;
}

QImage greyFromPalette(const QImage &image)
{
    // Mono palettes are widened to Indexed8 first, so each pixel below is one index byte.
    const QImage indexed = image.format() == QImage::Format_Indexed8 ? image
                                                                     : image.convertToFormat(QImage::Format_Indexed8);
    // Zero-initialised, so an index past the end of the colour table reads level 0.
    std::array<quint8, 256> level{};
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < std::min<int>(int(table.size()), 256); ++i)
        level[std::size_t(i)] = quint8(qRed(table[i]));
    QImage grey(indexed.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *s = indexed.constScanLine(y);
        uchar *d = grey.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            d[x] = level[s[x]];
    }
    // The Grayscale8 bitmap is built fresh, so it gets the source's dots-per-metre explicitly.
    CopyResolution(image, grey);
    return grey;
}

} // namespace

bool IsOpaqueGrey(const QImage &image)
{
    // Only formats that are grey by their palette or layout: the pixels of true colour are not
    // scanned, so an RGB picture stays RGB even when its pixels happen to be grey.
    // QImage::isGrayscale() wants a palette that is exactly the 256-step ramp; any grey colours
    // will do here.
    const QList<QRgb> table = image.colorTable();
    return image.format() == QImage::Format_Grayscale8 ||
           (isPalette(image) && !image.hasAlphaChannel() && !table.isEmpty() &&
            std::all_of(table.begin(), table.end(), [](QRgb colour) { return qIsGray(colour); }));
}

PixelLayout NaturalLayout(const QImage &image, AlphaMode alpha)
{
    if (image.hasAlphaChannel())
        return alpha == AlphaMode::Premultiplied ? PixelLayout::PremultipliedArgb : PixelLayout::Argb;
    return IsOpaqueGrey(image) ? PixelLayout::Grey : PixelLayout::Rgb;
}

QImage::Format FormatOf(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Grey: return QImage::Format_Grayscale8;
    case PixelLayout::Rgb: return QImage::Format_RGB32;
    case PixelLayout::Argb: return QImage::Format_ARGB32;
    case PixelLayout::PremultipliedArgb: return QImage::Format_ARGB32_Premultiplied;
    }
    // Only reached for a value outside the four enumerators.
    return QImage::Format_ARGB32;
}

QImage ToLayout(const QImage &image, PixelLayout layout)
{
    const QImage::Format format = FormatOf(layout);
    if (image.format() == format)
        return image;
    // A grey palette goes through its colour table rather than a generic conversion.
    if (layout == PixelLayout::Grey && isPalette(image) && IsOpaqueGrey(image))
        return greyFromPalette(image);
    return image.convertToFormat(format);
}

QImage FromLayout(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied ? image.convertToFormat(QImage::Format_ARGB32) : image;
}

void CopyResolution(const QImage &from, QImage &to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
}
