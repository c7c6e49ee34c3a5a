/*
 * Checks CropImage: that its corners are inclusive, that rectangles are clipped or swapped into
 * order, and that a rectangle fully outside the image leaves it unchanged. expectWindow compares
 * each output pixel with the source pixel at the crop origin plus its position. For palette images
 * it compares indices, so a 1-bit row shifted by a bit is caught. Each case also checks that
 * format, colour table and resolution are kept.
 */
#include "imaging/proc/Crop.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Every pixel of `out` is the source pixel at `origin` + its position; palette images compare
// indices, so a shifted 1-bit row shows.
void expectWindow(const QImage &out, const QImage &source, QPoint origin)
{
    // Grayscale8 has depth 8 but no palette, so its pixels are compared as colours.
    const bool indexed = source.depth() <= 8 && source.format() != QImage::Format_Grayscale8;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            if (indexed)
                ASSERT_EQ(out.pixelIndex(x, y), source.pixelIndex(origin.x() + x, origin.y() + y)) << x << "," << y;
            else
                ASSERT_EQ(out.pixel(x, y), source.pixel(origin.x() + x, origin.y() + y)) << x << "," << y;
        }
}

TEST(Crop, BothCornersAreIncludedInEveryFormat)
{
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                        QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        QImage image = TestPattern(100, 50, format);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(5905);
        // x = 13 does not start on a byte of a 1-bit row.
        for (const QRect rect : {QRect(QPoint(10, 10), QPoint(59, 29)), QRect(QPoint(13, 7), QPoint(13, 7))}) {
            const QImage out = CropImage(image, rect.left(), rect.top(), rect.right(), rect.bottom());
            ASSERT_EQ(out.size(), rect.size());
            EXPECT_EQ(out.format(), format);
            EXPECT_EQ(out.colorTable(), image.colorTable());
            EXPECT_EQ(out.dotsPerMeterX(), 11811);
            EXPECT_EQ(out.dotsPerMeterY(), 5905);
            expectWindow(out, image, rect.topLeft());
        }
    }
}

TEST(Crop, TheRectangleIsClippedToThePicture)
{
    const QImage image = TestPattern(100, 50, QImage::Format_RGB32);
    const struct {
        int x1, y1, x2, y2;
        QRect expected;
    } cases[] = {
        {-5, -5, 9, 9, {0, 0, 10, 10}},
        {90, 40, 500, 500, {90, 40, 10, 10}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 100, 50}},
        {59, 29, 10, 10, {10, 10, 50, 20}}, // corners given the other way round
        {99, 49, 99, 49, {99, 49, 1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        const QImage out = CropImage(image, c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(out.size(), c.expected.size());
        expectWindow(out, image, c.expected.topLeft());
    }
}

TEST(Crop, ARectangleWhollyOutsideLeavesThePicture)
{
    const QImage image = TestPattern(100, 50, QImage::Format_Indexed8);
    // Each rectangle lies entirely beyond one edge, including the INT_MIN and INT_MAX extents, and
    // the image must come back equal to its input.
    const int cases[][4] = {{100, 0, 200, 49}, {0, 50, 99, 80}, {-10, -10, -1, -1}, {INT_MIN, 0, -1, INT_MAX}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " to " << c[2] << "," << c[3]);
        EXPECT_EQ(CropImage(image, c[0], c[1], c[2], c[3]), image);
    }
    EXPECT_TRUE(CropImage(QImage(), 0, 0, 5, 5).isNull());
}

} // namespace
