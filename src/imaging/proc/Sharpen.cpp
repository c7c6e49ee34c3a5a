#include "imaging/proc/Sharpen.h"

#include "imaging/proc/PixelLayout.h"

#include <algorithm>

namespace {

// The byte of a 32-bit pixel that holds alpha (or RGB32's filler); it is copied, not sharpened.
constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// pixel + intensity% of (n · pixel − the sum of its n neighbours), on every colour byte.
template <int Channels, bool Diagonals>
void sharpen(const QImage &src, QImage &out, int intensity)
{
    constexpr int kNeighbours = Diagonals ? 8 : 4;
    const int width = src.width(), height = src.height();
    for (int y = 0; y < height; ++y) {
        const uchar *up = src.constScanLine(std::max(y - 1, 0));
        const uchar *row = src.constScanLine(y);
        const uchar *down = src.constScanLine(std::min(y + 1, height - 1));
        uchar *d = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int at = x * Channels;
            const int left = std::max(x - 1, 0) * Channels, right = std::min(x + 1, width - 1) * Channels;
            for (int c = 0; c < Channels; ++c) {
                if (Channels == 4 && c == kAlphaByte) {
                    d[at + c] = row[at + c];
                    continue;
                }
                int neighbours = up[at + c] + down[at + c] + row[left + c] + row[right + c];
                if constexpr (Diagonals)
                    neighbours += up[left + c] + up[right + c] + down[left + c] + down[right + c];
                const int difference = kNeighbours * row[at + c] - neighbours;
                d[at + c] = ClampToByte(row[at + c] + DivideRounded(difference * intensity, 100));
            }
        }
    }
}

template <bool Diagonals>
void sharpen(const QImage &src, QImage &out, int intensity)
{
    if (src.depth() == 8)
        sharpen<1, Diagonals>(src, out, intensity);
    else
        sharpen<4, Diagonals>(src, out, intensity);
}

} // namespace

QImage SharpenImage(const QImage &image, int intensity, int neighbourhood)
{
    if (image.isNull() || intensity <= 0)
        return image;
    intensity = std::min(intensity, 100);
    // Straight colours: the alpha stays as it was, so the colours must not carry it.
    const QImage src = ToLayout(image, NaturalLayout(image, AlphaMode::Straight));
    QImage out(src.size(), src.format());
    if (src.isNull() || out.isNull())
        return QImage();
    if (neighbourhood == 4)
        sharpen<false>(src, out, intensity);
    else
        sharpen<true>(src, out, intensity);
    CopyResolution(image, out);
    return out;
}
