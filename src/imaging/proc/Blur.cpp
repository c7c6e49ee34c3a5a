#include "imaging/proc/Blur.h"

#include "imaging/proc/PixelLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

constexpr int kPrecision = 14; // fixed-point bits of a kernel weight
constexpr int kOne = 1 << kPrecision;
constexpr int kHalf = 1 << (kPrecision - 1);

// Up to this radius the true Gaussian kernel is applied (at most 31 taps); above it three box
// passes per direction, whose cost does not grow with the radius.
constexpr double kLargestKernelRadius = 5;

// The kernel reaching 3 radii, in fixed point with an exact unit sum so a flat area stays flat.
std::vector<int> gaussianKernel(double sigma)
{
    const int half = int(std::ceil(3 * sigma));
    std::vector<double> weights(std::size_t(2 * half + 1));
    double sum = 0;
    for (int k = -half; k <= half; ++k)
        sum += weights[std::size_t(k + half)] = std::exp(-double(k) * k / (2 * sigma * sigma));
    std::vector<int> kernel(weights.size());
    int total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        total += kernel[i] = int(std::lround(weights[i] / sum * kOne));
    kernel[std::size_t(half)] += kOne - total;
    return kernel;
}

// Radii of three boxes whose succession has the Gaussian's variance as nearly as whole odd
// widths allow (Kovesi, "Fast almost-Gaussian filtering"): m boxes of width wl, the rest wl + 2.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int n = 3;
    const double variance12 = 12 * sigma * sigma;
    int wl = int(std::floor(std::sqrt(variance12 / n + 1)));
    if (wl % 2 == 0)
        --wl;
    const double m = std::round((variance12 - n * double(wl) * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i)
        radii[std::size_t(i)] = ((i < m ? wl : wl + 2) - 1) / 2;
    return radii;
}

// Strips of this many bytes keep the column passes reading whole cache lines; no line has more
// lanes than this.
constexpr int kStripBytes = 64;

// Parallel lines through the picture: `count` samples `step` bytes apart, each sample `lanes`
// adjacent bytes filtered independently. A row is one line of pixels whose lanes are the
// channels; a strip of columns is one line of row pieces.
struct Lines {
    const uchar *in;
    uchar *out;
    qsizetype step;
    int count;
    int lanes;
};

// Values carry 8 extra bits between the passes of a line, so only the final result is rounded.
constexpr int kExtraBits = 8;

// The line with `pad` copies of its end samples beyond either end: edges are clamped once, as
// for a single Gaussian, however many passes follow.
void gather(const Lines &lines, int pad, std::vector<int> &extended)
{
    extended.resize(std::size_t(lines.count + 2 * pad) * std::size_t(lines.lanes));
    int *e = extended.data();
    for (int i = 0; i < lines.count + 2 * pad; ++i) {
        const uchar *s = lines.in + std::clamp(i - pad, 0, lines.count - 1) * lines.step;
        for (int l = 0; l < lines.lanes; ++l)
            *e++ = s[l] << kExtraBits;
    }
}

void scatter(const std::vector<int> &values, const Lines &lines)
{
    const int *v = values.data();
    for (int i = 0; i < lines.count; ++i) {
        uchar *d = lines.out + i * lines.step;
        for (int l = 0; l < lines.lanes; ++l)
            d[l] = uchar((*v++ + (1 << (kExtraBits - 1))) >> kExtraBits);
    }
}

// Runs body with the lane count as a compile-time constant for the usual widths (a grey or a
// 32-bit pixel of a row, a full strip of columns), so the compiler unrolls and vectorises the
// lane loops; 0 stands for any other width.
template <typename Body>
void withLaneCount(int lanes, Body body)
{
    switch (lanes) {
    case 1: return body(std::integral_constant<int, 1>());
    case 4: return body(std::integral_constant<int, 4>());
    case kStripBytes: return body(std::integral_constant<int, kStripBytes>());
    default: return body(std::integral_constant<int, 0>());
    }
}

template <int FixedLanes>
void kernelLine(const std::vector<int> &extended, std::vector<int> &result, int count, int anyLanes,
                const std::vector<int> &kernel)
{
    const int lanes = FixedLanes ? FixedLanes : anyLanes, taps = int(kernel.size());
    result.resize(std::size_t(count) * std::size_t(lanes));
    for (int i = 0; i < count; ++i) {
        // Weights sum to kOne, so the sum stays below 65280 · 2^14 < 2^31.
        int acc[kStripBytes] = {};
        for (int k = 0; k < taps; ++k) {
            const int *e = &extended[std::size_t(i + k) * std::size_t(lanes)];
            const int weight = kernel[std::size_t(k)];
            for (int l = 0; l < lanes; ++l)
                acc[l] += e[l] * weight;
        }
        int *r = &result[std::size_t(i) * std::size_t(lanes)];
        for (int l = 0; l < lanes; ++l)
            r[l] = (acc[l] + kHalf) >> kPrecision;
    }
}

void applyKernel(const Lines &lines, const std::vector<int> &kernel, std::vector<int> &extended,
                 std::vector<int> &result)
{
    gather(lines, int(kernel.size()) / 2, extended);
    withLaneCount(lines.lanes, [&](auto fixed) {
        kernelLine<decltype(fixed)::value>(extended, result, lines.count, lines.lanes, kernel);
    });
    scatter(result, lines);
}

// One box pass shortens the line by `radius` at either end; a running sum adds the sample
// entering the window and drops the one leaving it, so the cost does not depend on the radius.
// The sums are doubles: exact for whole numbers far beyond any line, and cheap to scale.
template <int FixedLanes>
void boxPass(const std::vector<int> &in, std::vector<int> &out, int length, int anyLanes, int radius)
{
    const int lanes = FixedLanes ? FixedLanes : anyLanes, span = 2 * radius + 1, count = length - 2 * radius;
    const double scale = 1.0 / span;
    out.resize(std::size_t(count) * std::size_t(lanes));
    double sum[kStripBytes] = {};
    for (int i = 0; i < span; ++i)
        for (int l = 0; l < lanes; ++l)
            sum[l] += in[std::size_t(i) * std::size_t(lanes) + std::size_t(l)];
    for (int i = 0; i < count; ++i) {
        int *o = &out[std::size_t(i) * std::size_t(lanes)];
        for (int l = 0; l < lanes; ++l)
            o[l] = int(sum[l] * scale + 0.5);
        if (i + 1 == count)
            break;
        const int *leaving = &in[std::size_t(i) * std::size_t(lanes)];
        const int *entering = leaving + std::size_t(span) * std::size_t(lanes);
        for (int l = 0; l < lanes; ++l)
            sum[l] += entering[l] - leaving[l];
    }
}

void applyBoxes(const Lines &lines, const std::array<int, 3> &radii, std::vector<int> &a, std::vector<int> &b)
{
    int length = lines.count + 2 * (radii[0] + radii[1] + radii[2]);
    gather(lines, (length - lines.count) / 2, a);
    for (const int radius : radii) {
        withLaneCount(lines.lanes,
                      [&](auto fixed) { boxPass<decltype(fixed)::value>(a, b, length, lines.lanes, radius); });
        length -= 2 * radius;
        std::swap(a, b);
    }
    scatter(a, lines);
}

template <typename Filter>
void blurBothWays(const QImage &src, QImage &between, QImage &out, Filter filter)
{
    const int channels = src.depth() / 8, rowBytes = src.width() * channels;
    for (int y = 0; y < src.height(); ++y)
        filter(Lines{src.constScanLine(y), between.scanLine(y), channels, src.width(), channels}, src.width());
    for (int first = 0; first < rowBytes; first += kStripBytes)
        filter(Lines{between.constBits() + first, out.bits() + first, between.bytesPerLine(), src.height(),
                     std::min(kStripBytes, rowBytes - first)},
               src.height());
}

QImage blur(const QImage &src, double sigma)
{
    QImage between(src.size(), src.format()), out(src.size(), src.format());
    if (between.isNull() || out.isNull())
        return QImage();
    std::vector<int> a, b;
    if (sigma <= kLargestKernelRadius) {
        const std::vector<int> kernel = gaussianKernel(sigma);
        blurBothWays(src, between, out, [&](const Lines &lines, int) { applyKernel(lines, kernel, a, b); });
    } else {
        const std::array<int, 3> radii = boxRadii(sigma);
        blurBothWays(src, between, out, [&](const Lines &lines, int length) {
            // On the shorter side the radii can exceed the line; past its length a wider box adds
            // little but more copies of the clamped ends, and the cap keeps the work per line
            // within a few times its length.
            std::array<int, 3> capped = radii;
            for (int &radius : capped)
                radius = std::min(radius, length);
            applyBoxes(lines, capped, a, b);
        });
    }
    return out;
}

} // namespace

QImage GaussianBlur(const QImage &image, double radius)
{
    if (image.isNull() || !(radius > 0))
        return image;
    // The kernel reaches no farther than the picture's longest side, which also keeps the box
    // widths far from overflow for radii such as 1e300 or infinity.
    const double sigma = std::min(radius, std::max(image.width(), image.height()) / 3.0);
    const QImage src = ToLayout(image, NaturalLayout(image, AlphaMode::Premultiplied));
    if (src.isNull())
        return src;
    QImage out = blur(src, sigma);
    CopyResolution(image, out);
    return FromLayout(out);
}
