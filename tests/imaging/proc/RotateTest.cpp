/*
 * Checks RotateImage, which turns a QImage counter-clockwise for a positive angle in degrees and
 * fills any uncovered area with a background colour. Small letter-named pictures built by
 * fromLetters let quarter turns be checked pixel by pixel. Other tests use flat fills and marker
 * blocks, then read sizes, formats, centroids and chosen pixels from the result. The cases cover
 * exact quarter turns, the rounded-up bounding box of free angles, how the output format follows
 * picture and background, edge blending with alpha, and degenerate angles and images.
 */
#include "imaging/proc/Rotate.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A picture whose pixels are named by letters: each letter has its own colour.
QRgb colourOf(char letter, QImage::Format format)
{
    // Letters 'a' to 'f', the only ones used, give v from 30 to 180, so every channel stays within
    // 0 to 255 and each letter differs in every format; alpha varies only for ARGB32.
    const int v = (letter - 'a' + 1) * 30;
    if (format == QImage::Format_Grayscale8)
        return qRgb(v, v, v);
    return qRgba(v, 255 - v, v / 2, format == QImage::Format_ARGB32 ? 255 - v : 255);
}

QImage fromLetters(const std::vector<std::string> &rows, QImage::Format format)
{
    // Width comes from the first row, so rows must be non-empty and each at least as long as the
    // first.
    QImage image(int(rows[0].size()), int(rows.size()), format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colourOf(rows[std::size_t(y)][std::size_t(x)], format));
    return image;
}

TEST(Rotate, QuarterTurnsMoveEveryPixelExactly)
{
    // A 3 x 2 picture; a quarter turn gives 2 x 3, so the expected rows also check the swapped
    // size.
    const std::vector<std::string> source = {"abc", "def"};
    // At 90 degrees the top-right 'c' ends top-left and the first column "ad" becomes the bottom
    // row; 270 and -90 give the mirror of that, and 450 and -180 must match 90 and 180.
    const struct {
        double degrees;
        std::vector<std::string> expected;
    } cases[] = {
        {90, {"cf", "be", "ad"}},  // counter-clockwise
        {450, {"cf", "be", "ad"}}, // one full turn more
        {180, {"fed", "cba"}},
        {-180, {"fed", "cba"}},
        {270, {"da", "eb", "fc"}},
        {-90, {"da", "eb", "fc"}},
    };
    // A quarter turn leaves no uncovered area, so the red background must never show and the
    // comparison can demand zero difference.
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB32, QImage::Format_ARGB32}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << c.degrees << " degrees");
            QImage image = fromLetters(source, format);
            // Unequal densities check that each axis keeps its own value even when width and
            // height swap.
            image.setDotsPerMeterX(2000);
            image.setDotsPerMeterY(3000);
            const QImage out = RotateImage(image, c.degrees, qRgb(255, 0, 0));
            EXPECT_EQ(out.format(), format);
            EXPECT_EQ(out.dotsPerMeterX(), 2000);
            EXPECT_EQ(out.dotsPerMeterY(), 3000);
            EXPECT_EQ(MaxChannelDifference(out, fromLetters(c.expected, format)), 0);
        }
    }
}

// Where the red marker from the source's top-right corner ends, by the quadrant of its centre.
TEST(Rotate, PositiveAnglesTurnCounterClockwise)
{
    // A white 100 x 50 picture with a 10 x 10 red block in its top-right corner.
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 90; x < 100; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    const struct {
        double degrees;
        bool left, top;
    } cases[] = {
        {90, true, true},    {89, true, true},     {-90, false, false}, {-89, false, false},
        {180, true, false},  {179, true, false},   {10, false, true},   {1e9, false, false}, // 1e9 mod 360 = 280
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.degrees);
        const QImage out = RotateImage(image, c.degrees, qRgb(255, 255, 255));
        double sumX = 0, sumY = 0;
        int count = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (qGreen(out.pixel(x, y)) < 128) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        // The marker has 100 pixels; requiring over 50 keeps the centroid from resting on a few
        // stray ones.
        ASSERT_GT(count, 50);
        // The centroid's side of the centre gives the quadrant: at 90 the marker swings to
        // top-left, at -90 to bottom-right, at 180 to bottom-left, and 1e9, taken as 280, lands
        // bottom-right like -80.
        EXPECT_EQ(sumX / count < out.width() / 2.0, c.left);
        EXPECT_EQ(sumY / count < out.height() / 2.0, c.top);
    }
}

TEST(Rotate, FreeAnglesGiveTheBoundingBoxRoundedUp)
{
    // Each expected size is the bounding box w·|cos| + h·|sin| by w·|sin| + h·|cos|, rounded up; a
    // 1 x 1 at 45 degrees gives 1.414, so 2 x 2.
    const struct {
        QSize source;
        double degrees;
        QSize expected;
    } cases[] = {
        {{100, 50}, 45, {107, 107}},     // 150 · cos 45 = 106.07
        {{100, 50}, 30, {112, 94}},      // 86.60 + 25, 50 + 43.30
        {{100, 50}, -30, {112, 94}},
        {{1, 20000}, 1, {351, 19997}},   // 0.9998 + 349.05, 0.017 + 19996.95
        {{1, 1}, 45, {2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " by " << c.degrees);
        QImage image(c.source, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        EXPECT_EQ(RotateImage(image, c.degrees, qRgb(0, 0, 255)).size(), c.expected);
    }
}

TEST(Rotate, CornersTakeTheBackgroundAndTheCentreKeepsItsColour)
{
    // A green 100 x 50 picture with a 10 x 10 purple block at its centre, x 45 to 54 and y 20 to
    // 29.
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    for (int y = 20; y < 30; ++y)
        for (int x = 45; x < 55; ++x)
            image.setPixel(x, y, qRgb(200, 0, 100));
    const QRgb background = qRgb(0, 0, 255);
    const QImage out = RotateImage(image, 45, background);
    // 45 degrees turns 100 x 50 into 107 x 107, whose centre pixel is 53, 53.
    ASSERT_EQ(out.size(), QSize(107, 107));
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    // A turned rectangle never reaches the corners of its bounding box, so all four must be
    // exactly the background.
    for (const QPoint corner : {QPoint(0, 0), QPoint(106, 0), QPoint(0, 106), QPoint(106, 106)})
        EXPECT_EQ(out.pixel(corner), background) << corner.x() << "," << corner.y();
    EXPECT_EQ(out.pixel(53, 53), qRgb(200, 0, 100));
    // Halfway between the centre and a picture corner lies plain picture.
    EXPECT_EQ(out.pixel(53, 30), qRgb(0, 200, 0));
}

TEST(Rotate, TheResultFormatFollowsPictureAndBackground)
{
    // An 8 x 6 palette picture whose entries are all grey; level 90 fills it and only the top row
    // cycles through the three entries.
    QImage greyPalette(8, 6, QImage::Format_Indexed8);
    greyPalette.setColorTable({qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(255, 255, 255)});
    greyPalette.fill(1);
    for (int x = 0; x < 8; ++x) // a varied top row; the middle stays level 90
        greyPalette.setPixel(x, 0, uint(x % 3));
    // Same indices, but entry 1 becomes a colour, so the picture no longer fits in grey.
    QImage colourPalette = greyPalette;
    colourPalette.setColorTable({qRgb(0, 0, 0), qRgb(90, 10, 200), qRgb(255, 255, 255)});
    const QImage grey = TestPattern(8, 6, QImage::Format_Grayscale8);
    const QImage rgb = TestPattern(8, 6, QImage::Format_RGB32);
    // The cases show grey staying Grayscale8 only on an opaque grey background, colour needing
    // RGB32 and translucency ARGB32. On quarter turns the background never shows and does not
    // count, so grey on red stays grey and RGB on transparent stays RGB32.
    const struct {
        const char *name;
        QImage image;
        QRgb background;
        double degrees;
        QImage::Format expected;
    } cases[] = {
        {"grey on grey", grey, qRgb(128, 128, 128), 30, QImage::Format_Grayscale8},
        {"grey on colour", grey, qRgb(255, 0, 0), 30, QImage::Format_RGB32},
        {"grey on translucent grey", grey, qRgba(128, 128, 128, 100), 30, QImage::Format_ARGB32},
        {"grey, quarter turn on colour", grey, qRgb(255, 0, 0), 90, QImage::Format_Grayscale8},
        {"grey palette", greyPalette, qRgb(0, 0, 0), 30, QImage::Format_Grayscale8},
        {"mono", TestPattern(8, 6, QImage::Format_Mono), qRgb(255, 255, 255), 270, QImage::Format_Grayscale8},
        {"colour palette", colourPalette, qRgb(0, 0, 0), 30, QImage::Format_RGB32},
        {"colour palette, quarter turn", colourPalette, qRgb(0, 0, 0), 180, QImage::Format_RGB32},
        {"rgb on opaque", rgb, qRgb(1, 2, 3), 30, QImage::Format_RGB32},
        {"rgb on transparent", rgb, qRgba(0, 0, 0, 0), 30, QImage::Format_ARGB32},
        {"rgb, quarter turn on transparent", rgb, qRgba(0, 0, 0, 0), 90, QImage::Format_RGB32},
        {"argb", TestPattern(8, 6, QImage::Format_ARGB32), qRgb(0, 0, 0), 30, QImage::Format_ARGB32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = RotateImage(c.image, c.degrees, c.background);
        EXPECT_EQ(out.format(), c.expected);
    }
    // Palette levels come through unchanged: exactly on a quarter turn (against Qt's own exact
    // turn), and inside the picture on a free angle.
    EXPECT_EQ(MaxChannelDifference(RotateImage(greyPalette, 90, 0), greyPalette.transformed(QTransform().rotate(-90))),
              0);
    const QImage turned = RotateImage(greyPalette, 30, qRgb(0, 0, 0));
    // The centre lies in the level-90 body, so a free angle must keep that palette level exactly
    // there.
    EXPECT_EQ(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(90, 90, 90));
}

TEST(Rotate, EdgesBlendIntoTheBackgroundWithoutDarkening)
{
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 255));
    // On transparency every visible pixel stays pure red; only its coverage fades.
    const QImage onTransparent = RotateImage(red, 30, qRgba(0, 0, 0, 0));
    int edges = 0;
    for (int y = 0; y < onTransparent.height(); ++y)
        for (int x = 0; x < onTransparent.width(); ++x) {
            const QRgb p = onTransparent.pixel(x, y);
            if (qAlpha(p) > 0 && qAlpha(p) < 255)
                ++edges;
            // Pixels with alpha of 32 or more must stay pure red within a few levels: fading into
            // transparency may lower alpha but must not darken the colour.
            if (qAlpha(p) >= 32) {
                ASSERT_GE(qRed(p), 248) << x << "," << y;
                ASSERT_LE(qGreen(p), 4) << x << "," << y;
            }
        }
    // More than 100 partly transparent pixels show an antialiased edge rather than a hard cut.
    EXPECT_GT(edges, 100); // the border is smoothed, not cut
    // On white every pixel keeps full red, and green and blue move together from 0 to 255.
    const QImage onWhite = RotateImage(red.convertToFormat(QImage::Format_RGB32), 30, qRgb(255, 255, 255));
    for (int y = 0; y < onWhite.height(); ++y)
        for (int x = 0; x < onWhite.width(); ++x) {
            const QRgb p = onWhite.pixel(x, y);
            ASSERT_EQ(qRed(p), 255) << x << "," << y;
            ASSERT_EQ(qGreen(p), qBlue(p)) << x << "," << y;
        }
}

TEST(Rotate, AlphaInsideThePictureIsKept)
{
    // A uniform half-transparent fill, so alpha comes from the picture while the background is
    // opaque.
    QImage half(40, 30, QImage::Format_ARGB32);
    half.fill(qRgba(200, 100, 50, 128));
    const QImage out = RotateImage(half, 30, qRgb(255, 255, 255));
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    const QRgb centre = out.pixel(out.width() / 2, out.height() / 2);
    // The centre is well inside the picture, so alpha and colour must come through within rounding
    // instead of mixing with the white background.
    EXPECT_NEAR(qAlpha(centre), 128, 1);
    EXPECT_NEAR(qRed(centre), 200, 2);
    EXPECT_NEAR(qGreen(centre), 100, 2);
    EXPECT_NEAR(qBlue(centre), 50, 2);
    // The opaque white background fills the corners.
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(Rotate, OddAnglesAndInputsAreHandled)
{
    const QImage image = TestPattern(23, 11, QImage::Format_RGB32);
    // Zero, whole turns, NaN and infinity must all return an image equal to the input.
    for (const double degrees : {0.0, 360.0, -720.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(degrees);
        EXPECT_EQ(RotateImage(image, degrees, 0), image);
    }
    // A huge angle must give the same result as its remainder, 280.
    EXPECT_EQ(RotateImage(image, 1e9, 0), RotateImage(image, 280, 0));
    // A tiny negative angle must count as no turn, not as almost a full one.
    EXPECT_EQ(RotateImage(image, -1e-300, 0), image);
    EXPECT_TRUE(RotateImage(QImage(), 30, 0).isNull());
    const QImage strip = TestPattern(1, 20000, QImage::Format_Grayscale8);
    // A 1 x 20000 strip turned by 90 becomes 20000 x 1.
    EXPECT_EQ(RotateImage(strip, 90, 0).size(), QSize(20000, 1));
    const QImage dot = TestPattern(1, 1, QImage::Format_ARGB32);
    // A single pixel turned by 270 equals itself, alpha included.
    EXPECT_EQ(RotateImage(dot, 270, 0), dot);
}

} // namespace
