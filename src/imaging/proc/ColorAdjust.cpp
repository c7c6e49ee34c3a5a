/*
 * Converts pictures to grey and adjusts brightness, contrast and saturation. Both functions bring
 * the picture into a pixel layout, rewrite it row by row, and copy the source resolution onto the
 * result. Brightness and contrast are folded into one 256-entry table built per call. Saturation
 * is then worked out per pixel around that pixel's luminance.
 */
#include "imaging/proc/ColorAdjust.h"

#include "imaging/proc/PixelLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// 0.299, 0.587 and 0.114 in 16-bit fixed point; the weights sum to exactly 65536, so a grey
// pixel keeps its level.
inline int luminance(int r, int g, int b)
{
    // Adding 32768 rounds to nearest. Grey 200 stays exactly 200, and pure red 255 gives 5029493
    // >> 16 = 76.
    return (r * 19595 + g * 38470 + b * 7471 + 32768) >> 16;
}

// Brightness then contrast, each clamped to 0..255 as two steps in a row would be.
std::array<quint8, 256> levelTable(int brightness, int contrast)
{
    // Each of the 256 input levels is mapped once, so every channel of every pixel then costs one
    // lookup.
    std::array<quint8, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const int bright = std::clamp(v + brightness, 0, 255);
        // Brightness 20 and contrast 50 take level 100 to 120, then to 128 + (-8 · 150) / 100 =
        // 116.
        table[std::size_t(v)] = ClampToByte(128 + DivideRounded((bright - 128) * (100 + contrast), 100));
    }
    return table;
}

} // namespace

QImage ConvertToGray(const QImage &image)
{
    if (image.isNull())
        return image;
    // For an opaque grey picture, luminance would return each level unchanged, because the weights
    // sum to 65536, so only the layout is changed.
    if (IsOpaqueGrey(image))
        return ToLayout(image, PixelLayout::Grey);
    const bool alpha = image.hasAlphaChannel();
    // Rows are read as QRgb below, so the source is taken with alpha or without, matching the
    // output format.
    const QImage src = ToLayout(image, alpha ? PixelLayout::Argb : PixelLayout::Rgb);
    QImage out(src.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    // A failed conversion or allocation gives a null image rather than partial output.
    if (src.isNull() || out.isNull())
        return QImage();
    for (int y = 0; y < src.height(); ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *d = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            const int grey = luminance(qRed(s[x]), qGreen(s[x]), qBlue(s[x]));
            if (alpha)
                reinterpret_cast<QRgb *>(d)[x] = qRgba(grey, grey, grey, qAlpha(s[x]));
            else
                d[x] = uchar(grey);
        }
    }
    CopyResolution(image, out);
    return out;
}

QImage AdjustBrightnessContrastSaturation(const QImage &image, int brightness, int contrast, int saturation)
{
    if (image.isNull())
        return image;
    brightness = std::clamp(brightness, -255, 255);
    contrast = std::clamp(contrast, -100, 100);
    saturation = std::clamp(saturation, -100, 100);
    const std::array<quint8, 256> level = levelTable(brightness, contrast);

    // Straight alpha makes the table act on true colour values, and each pixel's alpha is written
    // back unchanged.
    const PixelLayout layout = NaturalLayout(image, AlphaMode::Straight);
    QImage out = ToLayout(image, layout);
    if (out.isNull())
        return out;
    // scanLine() detaches, so the caller's pixels are never written.
    for (int y = 0; y < out.height(); ++y) {
        // Grey rows get the level table only.
        if (layout == PixelLayout::Grey) { // grey has no saturation to change
                uchar *d = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x)
                d[x] = level[d[x]];
            continue;
        }
        auto *d = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int r = level[qRed(d[x])], g = level[qGreen(d[x])], b = level[qBlue(d[x])];
            if (saturation != 0) {
                // For r 200, g 100, b 50, grey is 124. Saturation 50 then takes r to 124 + 76 ·
                // 150 / 100 = 238, and saturation -100 takes every channel to 124.
                const int grey = luminance(r, g, b);
                const auto scale = [&](int v) {
                    return ClampToByte(grey + DivideRounded((v - grey) * (100 + saturation), 100));
                };
                r = scale(r);
                g = scale(g);
                b = scale(b);
            }
            d[x] = qRgba(r, g, b, qAlpha(d[x]));
        }
    }
    // The layout conversion may drop the resolution, so it is copied from the caller's image.
    CopyResolution(image, out);
    return out;
}
