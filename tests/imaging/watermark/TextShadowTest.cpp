#include "imaging/watermark/TQxTextShadowPRoc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using AlphaRows = std::vector<std::vector<int>>;

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

AlphaRows alphaOf(const QImage &image)
{
    AlphaRows rows(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[static_cast<std::size_t>(y)].push_back(qAlpha(image.pixel(x, y)));
    return rows;
}

// With radius 1 the rounded weights are 9, 290, 3538, 15858, 26145 (sum 65535). The tables were
// worked out apart from the code: rows first, then columns, each sum rounded by adding 32768
// before dividing by 65536 (plain truncation gives 40 in the middle, and 124 in the corner).
struct SinglePixelCase {
    const char *name;
    int width, height;
    int x, y;
    AlphaRows expected;
};

TEST(ShadowPRoc, BlursASinglePixelWithTheIntegerGaussian)
{
    const SinglePixelCase cases[] = {
        {"middle of a 9 x 9 picture", 9, 9, 4, 4,
         {{0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 1, 3, 6, 3, 1, 0, 0},
          {0, 0, 3, 15, 25, 15, 3, 0, 0},
          {0, 0, 6, 25, 41, 25, 6, 0, 0},
          {0, 0, 3, 15, 25, 15, 3, 0, 0},
          {0, 0, 1, 3, 6, 3, 1, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        // Beyond the border every tap reads the corner pixel, so the corner keeps the weight of
        // the whole outer half; the row pass rounds before the column pass, hence 54 against 53.
        {"top-left corner, borders clamped", 5, 4, 0, 0,
         {{125, 54, 10, 1, 0},
          {53, 23, 5, 0, 0},
          {10, 5, 1, 0, 0},
          {1, 0, 0, 0, 0}}},
    };
    const TQxTextShadowPRoc proc;
    for (const SinglePixelCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = transparentImage(c.width, c.height);
        image.setPixel(c.x, c.y, qRgba(255, 255, 255, 255));
        proc.ShadowPRoc(image, 1, qRgb(0, 0, 0), 1);
        EXPECT_EQ(alphaOf(image), c.expected);
    }
}

TEST(ShadowPRoc, KeepsAnEvenAlphaEven)
{
    // The rounded weights do not sum to exactly 65536; an even area must not drift by one.
    const TQxTextShadowPRoc proc;
    for (const int alpha : {255, 128, 1}) {
        for (const long double radius : {2.0L, 7.3L, 150.0L}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << ", radius " << static_cast<double>(radius));
            QImage image(12, 7, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(10, 200, 30, alpha));
            proc.ShadowPRoc(image, radius, qRgb(0, 0, 255), 1);
            EXPECT_EQ(alphaOf(image), AlphaRows(7, std::vector<int>(12, alpha)));
        }
    }
}

TEST(ShadowPRoc, BlurredEdgesFadeInTheShadowColour)
{
    // An opaque red pixel blurred with blue as the shadow colour: it keeps its own colour, the
    // pixels that were transparent take blue, never black.
    QImage image = transparentImage(7, 7);
    image.setPixel(3, 3, qRgba(255, 0, 0, 255));
    TQxTextShadowPRoc().ShadowPRoc(image, 1, qRgb(0, 0, 255), 1);
    EXPECT_EQ(qUnpremultiply(image.pixel(3, 3)), qRgba(255, 0, 0, 41));
    EXPECT_EQ(qUnpremultiply(image.pixel(2, 3)), qRgba(0, 0, 255, 25));
    EXPECT_EQ(qUnpremultiply(image.pixel(1, 1)), qRgba(0, 0, 255, 1));
    EXPECT_EQ(image.pixel(0, 0), 0u) << "still fully transparent";
}

TEST(ShadowPRoc, NoRadiusLeavesTheAlphaAlone)
{
    QImage original = transparentImage(6, 5);
    original.setPixel(1, 1, qPremultiply(qRgba(255, 0, 0, 255)));
    original.setPixel(2, 1, qPremultiply(qRgba(0, 255, 0, 128)));
    original.setPixel(3, 4, qPremultiply(qRgba(40, 80, 160, 3)));
    for (const long double radius : {0.0L, -4.0L}) {
        SCOPED_TRACE(testing::Message() << "radius " << static_cast<double>(radius));
        QImage image = original.copy();
        TQxTextShadowPRoc().ShadowPRoc(image, radius, qRgb(0, 0, 255), 1);
        EXPECT_EQ(alphaOf(image), alphaOf(original));
        EXPECT_EQ(image.pixel(1, 1), original.pixel(1, 1));
        EXPECT_EQ(image.pixel(2, 1), original.pixel(2, 1));
    }
}

} // namespace
