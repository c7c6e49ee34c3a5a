#include "imaging/proc/Rotate.h"

#include "imaging/io/PixelBudget.h"
#include "imaging/proc/PixelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The angle in [0, 360); NaN and infinities give 0.
double normalized(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    return angle >= 360.0 ? 0 : angle; // a tiny negative angle rounds up to 360
}

// Copies every output pixel from the source pixel `source(x, y)` names. Square tiles keep both
// the rows read and the rows written in the cache when the mapping turns rows into columns.
template <typename Pixel, typename Source>
void remap(const QImage &src, QImage &out, Source source)
{
    constexpr int kTile = 64;
    const uchar *bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    for (int ty = 0; ty < out.height(); ty += kTile) {
        for (int tx = 0; tx < out.width(); tx += kTile) {
            const int yEnd = std::min(out.height(), ty + kTile), xEnd = std::min(out.width(), tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                auto *d = reinterpret_cast<Pixel *>(out.scanLine(y));
                for (int x = tx; x < xEnd; ++x) {
                    const auto [sx, sy] = source(x, y);
                    d[x] = reinterpret_cast<const Pixel *>(bits + sy * stride)[sx];
                }
            }
        }
    }
}

template <typename Pixel>
void quarterTurns(const QImage &src, QImage &out, int quarters)
{
    const int w = src.width(), h = src.height();
    struct Point {
        int x, y;
    };
    switch (quarters) {
    case 1: // counter-clockwise: the right column becomes the top row
        remap<Pixel>(src, out, [w](int x, int y) { return Point{w - 1 - y, x}; });
        break;
    case 2:
        remap<Pixel>(src, out, [w, h](int x, int y) { return Point{w - 1 - x, h - 1 - y}; });
        break;
    default: // clockwise: the left column becomes the top row
        remap<Pixel>(src, out, [h](int x, int y) { return Point{y, h - 1 - x}; });
        break;
    }
}

// Fixed-point source positions: 32 fraction bits keep the drift along a 20000-pixel row far
// below a pixel.
constexpr int kFractionBits = 32;
constexpr double kFixedOne = double(std::int64_t(1) << kFractionBits);

// Bilinear weights in 8 bits each; the four products sum to 65536.
struct Taps {
    int x0, y0;
    unsigned w00, w10, w01, w11;
};

inline Taps taps(std::int64_t fx, std::int64_t fy)
{
    Taps t;
    t.x0 = int(fx >> kFractionBits);
    t.y0 = int(fy >> kFractionBits);
    const unsigned ax = unsigned(fx >> (kFractionBits - 8)) & 0xff, ay = unsigned(fy >> (kFractionBits - 8)) & 0xff;
    t.w00 = (256 - ax) * (256 - ay);
    t.w10 = ax * (256 - ay);
    t.w01 = (256 - ax) * ay;
    t.w11 = ax * ay;
    return t;
}

// One channel at bit `shift` of four pixels, blended.
inline unsigned blend(unsigned p00, unsigned p10, unsigned p01, unsigned p11, const Taps &t, int shift)
{
    const unsigned sum = ((p00 >> shift) & 0xff) * t.w00 + ((p10 >> shift) & 0xff) * t.w10 +
                         ((p01 >> shift) & 0xff) * t.w01 + ((p11 >> shift) & 0xff) * t.w11;
    return (sum + 32768) >> 16;
}

inline quint32 blend(quint32 p00, quint32 p10, quint32 p01, quint32 p11, const Taps &t)
{
    return blend(p00, p10, p01, p11, t, 0) | blend(p00, p10, p01, p11, t, 8) << 8 |
           blend(p00, p10, p01, p11, t, 16) << 16 | blend(p00, p10, p01, p11, t, 24) << 24;
}

inline quint8 blend(quint8 p00, quint8 p10, quint8 p01, quint8 p11, const Taps &t)
{
    return quint8((p00 * t.w00 + p10 * t.w10 + p01 * t.w01 + p11 * t.w11 + 32768) >> 16);
}

// Inverse mapping: every output pixel centre is turned back onto the source and sampled
// bilinearly. Taps outside the source read the background, so the border blends picture into
// background; both are premultiplied, so a transparent background does not darken the edge.
template <typename Pixel>
void turn(const QImage &src, QImage &out, double radians, Pixel background)
{
    const int w = src.width(), h = src.height();
    const double c = std::cos(radians), s = std::sin(radians);
    const uchar *bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    const auto at = [&](int x, int y) {
        return x >= 0 && x < w && y >= 0 && y < h ? reinterpret_cast<const Pixel *>(bits + y * stride)[x] : background;
    };
    const auto stepX = std::int64_t(std::llround(c * kFixedOne)), stepY = std::int64_t(std::llround(s * kFixedOne));
    for (int y = 0; y < out.height(); ++y) {
        const double dx = 0.5 - out.width() / 2.0, dy = y + 0.5 - out.height() / 2.0;
        auto fx = std::int64_t(std::llround((dx * c - dy * s + w / 2.0 - 0.5) * kFixedOne));
        auto fy = std::int64_t(std::llround((dx * s + dy * c + h / 2.0 - 0.5) * kFixedOne));
        auto *d = reinterpret_cast<Pixel *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x, fx += stepX, fy += stepY) {
            const Taps t = taps(fx, fy);
            if (t.x0 >= 0 && t.x0 + 1 < w && t.y0 >= 0 && t.y0 + 1 < h) {
                const auto *row = reinterpret_cast<const Pixel *>(bits + t.y0 * stride) + t.x0;
                const auto *next = reinterpret_cast<const Pixel *>(bits + (t.y0 + 1) * stride) + t.x0;
                d[x] = blend(row[0], row[1], next[0], next[1], t);
            } else if (t.x0 < -1 || t.x0 >= w || t.y0 < -1 || t.y0 >= h) {
                d[x] = background;
            } else {
                d[x] = blend(at(t.x0, t.y0), at(t.x0 + 1, t.y0), at(t.x0, t.y0 + 1), at(t.x0 + 1, t.y0 + 1), t);
            }
        }
    }
}

// The bounding box of the turned picture, rounded up to whole pixels; noise a millionth of a
// pixel above a whole number (90.000001 from cos and sin) does not add a pixel.
qint64 boundingSide(double along, double across)
{
    return std::max<qint64>(1, qint64(std::ceil(along + across - 1e-6)));
}

} // namespace

QImage RotateImage(const QImage &image, double degrees, QRgb background)
{
    const double angle = normalized(degrees);
    if (image.isNull() || angle == 0)
        return image;

    const bool quarter = angle == 90 || angle == 180 || angle == 270;
    // Only a free angle blends pixels (premultiplied, so transparent ones lend no colour) and
    // shows the background, so only then does the background decide the format.
    PixelLayout layout = NaturalLayout(image, quarter ? AlphaMode::Straight : AlphaMode::Premultiplied);
    if (!quarter) {
        const bool opaqueBackground = qAlpha(background) == 255;
        if (layout == PixelLayout::Grey && !(qIsGray(background) && opaqueBackground))
            layout = opaqueBackground ? PixelLayout::Rgb : PixelLayout::PremultipliedArgb;
        else if (layout == PixelLayout::Rgb && !opaqueBackground)
            layout = PixelLayout::PremultipliedArgb;
    }
    qint64 width = image.width(), height = image.height();
    const double radians = angle * std::numbers::pi / 180;
    if (quarter) {
        if (angle != 180)
            std::swap(width, height);
    } else {
        const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
        const qint64 w = width, h = height;
        width = boundingSide(w * c, h * s);
        height = boundingSide(w * s, h * c);
    }
    // A canvas over the memory budget cannot be made: a null image says so.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return QImage();
    const QImage src = ToLayout(image, layout);
    QImage out(int(width), int(height), src.format());
    if (src.isNull() || out.isNull())
        return QImage();

    if (quarter) {
        if (layout == PixelLayout::Grey)
            quarterTurns<quint8>(src, out, int(angle) / 90);
        else
            quarterTurns<quint32>(src, out, int(angle) / 90);
    } else if (layout == PixelLayout::Grey) {
        turn<quint8>(src, out, radians, quint8(qRed(background)));
    } else {
        const QRgb fill = layout == PixelLayout::Rgb ? (background | 0xff000000u) : qPremultiply(background);
        turn<quint32>(src, out, radians, fill);
    }
    CopyResolution(image, out);
    return FromLayout(out);
}
