#include "imaging/proc/Blur.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <Magick++.h>

#include <cmath>
#include <limits>

namespace {

// Radii on both sides of the switch from the true kernel to box passes, and far beyond the
// picture.
const double kRadii[] = {0.5, 2, 5, 5.5, 12, 1e6};

// ImageMagick's Gaussian blur with the kernel reaching 3 radii and clamped edges, as ours.
QImage BlurWithImageMagick(const QImage &image, double sigma)
{
    static const bool initialised = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)initialised;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Magick::Image magick(size_t(argb.width()), size_t(argb.height()), "BGRA", Magick::CharPixel, argb.constBits());
    magick.virtualPixelMethod(Magick::EdgeVirtualPixelMethod);
    magick.gaussianBlur(std::ceil(3 * sigma), sigma);
    QImage out(argb.size(), QImage::Format_ARGB32);
    magick.write(0, 0, size_t(out.width()), size_t(out.height()), "BGRA", Magick::CharPixel, out.bits());
    return out;
}

qint64 totalLevel(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            sum += qRed(rgb.pixel(x, y)) + qGreen(rgb.pixel(x, y)) + qBlue(rgb.pixel(x, y));
    return sum;
}

TEST(Blur, AFlatPictureStaysExactlyFlat)
{
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB32, QImage::Format_ARGB32}) {
        for (const double radius : kRadii) {
            SCOPED_TRACE(testing::Message() << "format " << format << " radius " << radius);
            QImage flat(37, 23, format);
            flat.fill(qRgb(200, 100, 7));
            flat.setDotsPerMeterY(4724);
            const QImage out = GaussianBlur(flat, radius);
            EXPECT_EQ(out.format(), format);
            EXPECT_EQ(out.dotsPerMeterY(), 4724);
            EXPECT_EQ(out, flat);
        }
    }
}

TEST(Blur, MatchesImageMagicksGaussianAndKeepsTheTotal)
{
    const QImage image = TestPattern(96, 64, QImage::Format_RGB32);
    // The true kernel matches closely; the box passes approximate it within a few levels.
    const struct {
        double radius;
        int maxDifference;
    } cases[] = {{1, 1}, {3, 1}, {5, 1}, {8, 4}, {20, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radius);
        const QImage out = GaussianBlur(image, c.radius);
        EXPECT_LE(MaxChannelDifference(out, BlurWithImageMagick(image, c.radius)), c.maxDifference);
        EXPECT_NEAR(double(totalLevel(out)) / double(totalLevel(image)), 1.0, 0.01);
    }
}

TEST(Blur, ADotSpreadsSymmetricallyAsFarAsThreeRadii)
{
    for (const double radius : {1.0, 2.0, 7.0}) {
        SCOPED_TRACE(radius);
        QImage dot(61, 61, QImage::Format_Grayscale8);
        dot.fill(0);
        dot.setPixel(30, 30, 255 | 0xff000000u);
        const QImage out = GaussianBlur(dot, radius);
        const auto at = [&](int x, int y) { return out.constScanLine(y)[x]; };
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx) {
                ASSERT_EQ(at(30 + dx, 30 + dy), at(30 - dx, 30 + dy)) << dx << "," << dy;
                // The rows are rounded to bytes before the columns are blurred.
                ASSERT_NEAR(at(30 + dx, 30 + dy), at(30 + dy, 30 + dx), 1) << dx << "," << dy;
                if (dx > 0) {
                    ASSERT_LE(at(30 + dx, 30 + dy), at(30 + dx - 1, 30 + dy)) << dx << "," << dy;
                }
            }
        const int reach = int(std::ceil(3 * radius));
        EXPECT_EQ(at(30 + reach + 1, 30), 0); // nothing beyond the kernel
    }
    // Within the reach the spread is visible: a radius-2 dot lights its second neighbour.
    QImage dot(21, 21, QImage::Format_Grayscale8);
    dot.fill(0);
    for (int y = 8; y < 13; ++y)
        for (int x = 8; x < 13; ++x)
            dot.setPixel(x, y, 255 | 0xff000000u);
    EXPECT_GT(GaussianBlur(dot, 2).constScanLine(10)[16], 0);
}

TEST(Blur, TransparentSurroundingsDoNotDarkenAnOpaqueSquare)
{
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(qRgba(0, 0, 0, 0));
    for (int y = 22; y < 42; ++y)
        for (int x = 22; x < 42; ++x)
            square.setPixel(x, y, qRgba(200, 100, 50, 255));
    for (const double radius : {1.5, 4.0, 10.0}) {
        SCOPED_TRACE(radius);
        const QImage out = GaussianBlur(square, radius);
        ASSERT_EQ(out.format(), QImage::Format_ARGB32);
        EXPECT_LT(qAlpha(out.pixel(22, 32)), 255); // the edge did soften
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb p = out.pixel(x, y);
                // Faint pixels carry few colour levels; blurring straight colours would give
                // about half the colour at half the alpha, far outside the tolerance.
                if (qAlpha(p) < 64)
                    continue;
                ASSERT_NEAR(qRed(p), 200, 4) << x << "," << y;
                ASSERT_NEAR(qGreen(p), 100, 4) << x << "," << y;
                ASSERT_NEAR(qBlue(p), 50, 4) << x << "," << y;
            }
    }
}

TEST(Blur, NoRadiusReturnsThePictureAndHugeOnesStayBounded)
{
    const QImage image = TestPattern(30, 20, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    for (const double radius : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(radius);
        EXPECT_EQ(GaussianBlur(image, radius), image);
    }
    EXPECT_TRUE(GaussianBlur(QImage(), 3).isNull());
    // Palettes are expanded. A radius far beyond the picture is cut so the kernel reaches its
    // length: on a 0..255 ramp of length n with clamped ends, a Gaussian of n / 3 leaves the end
    // pixel at half the mean of the half-normal, 255 / 2 · sqrt(2 / pi) / 3 = 33.9, from either end.
    const QImage strip = TestPattern(1, 20000, QImage::Format_RGB32);
    for (const double radius : {1e6, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(radius);
        const QImage out = GaussianBlur(strip, radius);
        ASSERT_EQ(out.size(), strip.size());
        EXPECT_NEAR(qGreen(out.pixel(0, 0)), 34, 2);
        EXPECT_NEAR(qGreen(out.pixel(0, 19999)), 255 - 34, 2);
        EXPECT_EQ(GaussianBlur(image, radius).format(), QImage::Format_RGB32);
    }
    const QImage pixel = TestPattern(1, 1, QImage::Format_ARGB32);
    EXPECT_EQ(GaussianBlur(pixel, 5), pixel);
    EXPECT_EQ(GaussianBlur(pixel, 50), pixel);
}

} // namespace
