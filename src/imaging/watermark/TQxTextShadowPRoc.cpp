#include "imaging/watermark/TQxTextShadowPRoc.h"

#include "imaging/resize/ScaleToFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidestHalf = 100;     // offsets -100..100 before trimming
constexpr qint64 kWeightSum = 65536; // fixed-point one
constexpr qint64 kHalfWeight = kWeightSum / 2;

// Integer Gaussian weights of standard deviation Radius, normalised to a sum of 65536 and rounded
// one by one (so the sum may miss 65536 by a few units), then trimmed from the outside while both
// outer weights are 0, keeping at least the three middle taps.
std::vector<qint64> gaussianKernel(long double Radius)
{
    std::vector<long double> weights;
    weights.reserve(2 * kWidestHalf + 1);
    long double sum = 0;
    for (int k = -kWidestHalf; k <= kWidestHalf; ++k) {
        const long double t = k / Radius;
        sum += weights.emplace_back(std::exp(-t * t / 2));
    }
    std::vector<qint64> kernel;
    kernel.reserve(weights.size());
    for (const long double w : weights)
        kernel.push_back(RoundHalfEven(w * kWeightSum / sum));
    while (kernel.size() > 3 && kernel.front() == 0 && kernel.back() == 0) {
        kernel.pop_back();
        kernel.erase(kernel.begin());
    }
    return kernel;
}

// One pass over a plane of Count lines, each Length samples Step apart, Stride apart from line to
// line. Samples beyond either end of a line take the end sample's value.
void blurLines(std::vector<uchar> &Plane, int Count, int Length, int Step, int Stride,
               const std::vector<qint64> &Kernel)
{
    const int half = static_cast<int>(Kernel.size()) / 2;
    std::vector<uchar> line(static_cast<std::size_t>(Length));
    for (int l = 0; l < Count; ++l) {
        uchar *first = Plane.data() + static_cast<std::ptrdiff_t>(l) * Stride;
        for (int i = 0; i < Length; ++i)
            line[static_cast<std::size_t>(i)] = first[static_cast<std::ptrdiff_t>(i) * Step];
        for (int i = 0; i < Length; ++i) {
            qint64 acc = 0;
            for (int k = -half; k <= half; ++k)
                acc += Kernel[static_cast<std::size_t>(k + half)] * line[static_cast<std::size_t>(std::clamp(i + k, 0, Length - 1))];
            // Each of the at most 201 weights is off by half a unit at most, so the sum misses
            // 65536 by less than 128 and an opaque area still rounds to 255.
            first[static_cast<std::ptrdiff_t>(i) * Step] = static_cast<uchar>((acc + kHalfWeight) / kWeightSum);
        }
    }
}

} // namespace

void TQxTextShadowPRoc::ShadowPRoc(QImage &Bmp, long double Radius, QRgb Clr, qint32 /*EXpand*/) const
{
    if (Bmp.isNull())
        return;
    Bmp.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int width = Bmp.width();
    const int height = Bmp.height();

    // Straight colours apart from the alpha: a transparent pixel has no colour of its own, so it
    // takes Clr's and the blurred edge fades in the shadow colour instead of black.
    std::vector<QRgb> colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<uchar> alpha(colours.size());
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(Bmp.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            alpha[i] = static_cast<uchar>(qAlpha(row[x]));
            colours[i] = alpha[i] != 0 ? qUnpremultiply(row[x]) : Clr;
        }
    }

    if (Radius > 0) {
        const std::vector<qint64> kernel = gaussianKernel(Radius);
        blurLines(alpha, height, width, 1, width, kernel);
        blurLines(alpha, width, height, width, 1, kernel);
    }

    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(Bmp.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            const QRgb c = colours[i];
            row[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha[i]));
        }
    }
}
