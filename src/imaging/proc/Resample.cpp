#include "imaging/proc/Resample.h"

#include "imaging/io/PixelBudget.h"
#include "imaging/proc/PixelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kPrecision = 14; // fixed-point bits of a weight
constexpr int kOne = 1 << kPrecision;
constexpr int kHalf = 1 << (kPrecision - 1);

double triangle(double x)
{
    x = std::fabs(x);
    return x < 1 ? 1 - x : 0;
}

// Keys' cubic convolution with a = -0.5 (Catmull-Rom).
double cubic(double x)
{
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

// For every output index: the first source index and the fixed-point weights of the taps.
struct Coefficients {
    int taps = 0;
    std::vector<int> first;
    std::vector<int> weights; // taps per output index, zero-padded
};

Coefficients coefficients(int inSize, int outSize, ResampleFilter filter)
{
    const double scale = double(inSize) / outSize;
    const double widen = std::max(scale, 1.0);
    const double support = (filter == ResampleFilter::Bicubic ? 2.0 : 1.0) * widen;
    Coefficients c;
    // Every output index gets the same number of taps and a window that lies wholly inside the
    // source (moved inwards at the edges, with zero weights where the kernel does not reach), so
    // the passes run fixed-length loops with no bounds tests.
    c.taps = std::min(inSize, int(std::ceil(support)) * 2 + 1);
    c.first.resize(std::size_t(outSize));
    c.weights.assign(std::size_t(outSize) * std::size_t(c.taps), 0);
    std::vector<double> w(std::size_t(c.taps));
    for (int i = 0; i < outSize; ++i) {
        const double center = (i + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(center - support)));
        const int hi = std::min(inSize, int(std::ceil(center + support)));
        const int n = std::min(hi - lo, c.taps);
        const int first = std::min(lo, inSize - c.taps);
        const int shift = lo - first;
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            const double x = (lo + k + 0.5 - center) / widen;
            w[std::size_t(k)] = filter == ResampleFilter::Bicubic ? cubic(x) : triangle(x);
            sum += w[std::size_t(k)];
        }
        int *out = &c.weights[std::size_t(i) * std::size_t(c.taps)] + shift;
        int total = 0, largest = 0;
        for (int k = 0; k < n && shift + k < c.taps; ++k) {
            out[k] = int(std::lround(w[std::size_t(k)] / sum * kOne));
            total += out[k];
            if (out[k] > out[largest])
                largest = k;
        }
        // Exact unit sum, so a flat area stays exactly flat.
        out[largest] += kOne - total;
        c.first[std::size_t(i)] = first;
    }
    return c;
}

inline quint8 fromFixedPoint(int value)
{
    return ClampToByte((value + kHalf) >> kPrecision);
}

// With GCC the two passes are built twice, for AVX2 and for the x86-64 baseline; the loader picks the one
// the processor runs. Their inner loops are plain C++ that the compiler vectorises. Not under
// ThreadSanitizer, which instruments the loader's chooser and so crashes before it is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VELMOZ_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMOZ_VECTOR_CLONES
#endif

// Output rows between two calls of the caller's breathe hook: a few milliseconds of work.
constexpr int kRowsPerBreath = 16;

// Every output row is a weighted sum of whole source rows (the vertical pass), then of that
// row's pixels (the horizontal one). Row by row, so the vertically reduced row is still in the
// cache when it is reduced across, and no picture of the intermediate size is ever allocated.
template <int Channels>
VELMOZ_VECTOR_CLONES void resampleRows(const QImage &in, QImage &out, const Coefficients &vertical,
                                       const Coefficients &horizontal, bool premultiplied,
                                       const std::function<void()> &breathe)
{
    const std::size_t bytesPerRow = std::size_t(in.width()) * Channels;
    std::vector<int> acc(bytesPerRow);
    // The vertically reduced row, a sample to an int: the horizontal pass then loads a pixel's
    // channels as one vector and multiplies them without widening each byte.
    std::vector<int> row(bytesPerRow);
    for (int y = 0; y < out.height(); ++y) {
        if (breathe && y % kRowsPerBreath == kRowsPerBreath - 1)
            breathe();
        std::fill(acc.begin(), acc.end(), 0);
        const int *wy = &vertical.weights[std::size_t(y) * std::size_t(vertical.taps)];
        const int firstRow = vertical.first[std::size_t(y)];
        for (int k = 0; k < vertical.taps; ++k) {
            const int weight = wy[k];
            if (weight == 0)
                continue;
            const uchar *src = in.constScanLine(firstRow + k);
            int *a = acc.data();
            for (std::size_t i = 0; i < bytesPerRow; ++i)
                a[i] += src[i] * weight;
        }
        for (std::size_t i = 0; i < bytesPerRow; ++i)
            row[i] = fromFixedPoint(acc[i]);

        uchar *dst = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int *wx = &horizontal.weights[std::size_t(x) * std::size_t(horizontal.taps)];
            const int *p = row.data() + std::size_t(horizontal.first[std::size_t(x)]) * Channels;
            if constexpr (Channels == 4) {
                // A pixel's four channels as one vector: the compiler does not find that on its own.
                typedef int Sums __attribute__((vector_size(4 * sizeof(int))));
                Sums sum = {};
                for (int k = 0; k < horizontal.taps; ++k) {
                    Sums samples;
                    std::memcpy(&samples, p + k * 4, sizeof samples);
                    sum += samples * wx[k];
                }
                sum = (sum + kHalf) >> kPrecision;
                sum = sum < 0 ? 0 : sum > 255 ? 255 : sum;
                typedef uchar Bytes __attribute__((vector_size(4)));
                const Bytes bytes = __builtin_convertvector(sum, Bytes);
                std::memcpy(dst + x * 4, &bytes, sizeof bytes);
            } else {
                int sum = 0;
                for (int k = 0; k < horizontal.taps; ++k)
                    sum += p[k] * wx[k];
                dst[x] = fromFixedPoint(sum);
            }
            // A cubic's overshoot must not leave a colour above its alpha.
            if constexpr (Channels == 4) {
                if (premultiplied) {
                    const uchar alpha = dst[x * 4 + 3];
                    for (int ch = 0; ch < 3; ++ch)
                        dst[x * 4 + ch] = std::min(dst[x * 4 + ch], alpha);
                }
            }
        }
    }
}

QImage nearest(const QImage &image, int width, int height)
{
    const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    const QImage src = mono ? image.convertToFormat(QImage::Format_Indexed8) : image;
    const int bpp = src.depth() / 8;
    QImage out(width, height, src.format());
    out.setColorTable(src.colorTable());
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        column[std::size_t(x)] = std::min(src.width() - 1, int((x + 0.5) * src.width() / width)) * bpp;
    for (int y = 0; y < height; ++y) {
        const uchar *s = src.constScanLine(std::min(src.height() - 1, int((y + 0.5) * src.height() / height)));
        uchar *d = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            std::copy_n(s + column[std::size_t(x)], bpp, d + x * bpp);
    }
    return mono ? out.convertToFormat(image.format(), image.colorTable(), Qt::ThresholdDither) : out;
}

} // namespace

QImage ResampleImageTo(const QImage &image, int width, int height, ResampleFilter filter,
                       const std::function<void()> &breathe)
{
    if (width < 1 || height < 1 || image.isNull() || CheckPixelBudget(width, height).status != IOStatus::Ok)
        return QImage();
    if (filter == ResampleFilter::Nearest)
        return nearest(image, width, height);

    const PixelLayout layout = NaturalLayout(image, AlphaMode::Premultiplied);
    const bool premultiplied = layout == PixelLayout::PremultipliedArgb;
    const QImage src = ToLayout(image, layout);
    QImage out(width, height, src.format());
    if (out.isNull())
        return QImage();
    const Coefficients vertical = coefficients(src.height(), height, filter);
    const Coefficients horizontal = coefficients(src.width(), width, filter);
    if (src.depth() == 8)
        resampleRows<1>(src, out, vertical, horizontal, false, breathe);
    else
        resampleRows<4>(src, out, vertical, horizontal, premultiplied, breathe);
    CopyResolution(image, out);
    return FromLayout(out);
}
