/*
 * Checks ResampleImageTo with its three filters, and ResizeCanvas. The resample tests cover exact
 * output size, flat colour and transparent edges, palette handling under Nearest, closeness to
 * ImageMagick's resize with the same kernels, and the progress hook called during long resamples.
 * The canvas tests place a small image on a larger or smaller canvas according to the alignment
 * values and check every pixel against the expected offset and background.
 */
#include "imaging/proc/CanvasResize.h"
#include "imaging/proc/Resample.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <Magick++.h>

namespace {

const ResampleFilter kFilters[] = {ResampleFilter::Nearest, ResampleFilter::Bilinear, ResampleFilter::Bicubic};

TEST(Resample, GivesExactlyTheAskedSize)
{
    const QSize cases[][2] = {
        {{1, 1}, {1, 1}},     {{1, 1}, {7, 3}},       {{1, 20000}, {1, 200}}, {{1, 20000}, {3, 20}},
        {{640, 480}, {1, 1}}, {{300, 200}, {299, 201}}, {{17, 5}, {1000, 2}},  {{100, 100}, {100, 100}},
    };
    for (const auto &c : cases) {
        for (const ResampleFilter filter : kFilters) {
            // Sizes cover 1x1, strong shrinking and enlarging on one axis only, near-identity
            // sizes and the unchanged size; every filter must produce exactly the requested size.
            SCOPED_TRACE(testing::Message() << c[0].width() << "x" << c[0].height() << " -> " << c[1].width() << "x"
                                            << c[1].height() << " filter " << int(filter));
            const QImage out = ResampleImageTo(TestPattern(c[0].width(), c[0].height(), QImage::Format_RGB32),
                                               c[1].width(), c[1].height(), filter);
            EXPECT_EQ(out.size(), c[1]);
        }
    }
    // A zero width gives a null image instead of an empty or partly filled one.
    EXPECT_TRUE(ResampleImageTo(TestPattern(4, 4, QImage::Format_RGB32), 0, 5, ResampleFilter::Bilinear).isNull());
}

TEST(Resample, AFlatPictureStaysFlatAndTransparencyDoesNotDarkenEdges)
{
    const struct {
        QImage::Format format;
        QRgb color;
    } cases[] = {
        {QImage::Format_RGB32, qRgb(200, 100, 50)},
        {QImage::Format_Grayscale8, qRgb(77, 77, 77)},
        {QImage::Format_ARGB32, qRgba(250, 10, 10, 128)},
    };
    for (const auto &c : cases) {
        for (const ResampleFilter filter : kFilters) {
            for (const QSize size : {QSize(13, 7), QSize(400, 333)}) {
                SCOPED_TRACE(testing::Message() << "format " << c.format << " filter " << int(filter) << " to "
                                                << size.width());
                QImage flat(97, 61, c.format);
                flat.fill(c.color);
                const QImage out = ResampleImageTo(flat, size.width(), size.height(), filter);
                // Half-transparent colours go through 8-bit premultiplication, which can move
                // them by one level; opaque ones come back exactly.
                const int tolerance = qAlpha(c.color) == 255 ? 0 : 1;
                QImage expected(out.size(), c.format);
                expected.fill(c.color);
                EXPECT_LE(MaxChannelDifference(out, expected), tolerance);
            }
        }
    }
    // Red next to fully transparent black: every visible pixel stays pure red.
    QImage half(64, 64, QImage::Format_ARGB32);
    half.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            half.setPixel(x, y, qRgba(255, 0, 0, 255));
    for (const ResampleFilter filter : kFilters) {
        SCOPED_TRACE(int(filter));
        const QImage out = ResampleImageTo(half, 27, 40, filter);
        ASSERT_EQ(out.format(), QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (qAlpha(out.pixel(x, y)) > 8) {
                    ASSERT_GE(qRed(out.pixel(x, y)), 250) << x << "," << y;
                    ASSERT_LE(qGreen(out.pixel(x, y)), 4) << x << "," << y;
                }
    }
}

TEST(Resample, NearestKeepsHardEdgesAndPalettes)
{
    QImage board(8, 8, QImage::Format_Indexed8);
    board.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            board.setPixel(x, y, ((x / 2 + y / 2) % 2));
    // Enlarging 8 to 24 makes each source pixel a 3x3 block, so the 2-pixel checker squares become
    // 6-pixel squares with index (x / 6 + y / 6) % 2, and the palette is kept.
    const QImage up = ResampleImageTo(board, 24, 24, ResampleFilter::Nearest);
    EXPECT_EQ(up.format(), QImage::Format_Indexed8);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(up.pixelIndex(x, y), ((x / 6 + y / 6) % 2)) << x << "," << y;

    const QImage mono = board.convertToFormat(QImage::Format_Mono);
    EXPECT_EQ(ResampleImageTo(mono, 5, 9, ResampleFilter::Nearest).format(), QImage::Format_Mono);
}

// ImageMagick's Triangle and Catrom filters are the same kernels, widened the same way when
// shrinking: our result must match its resize closely, shrinking and enlarging.
TEST(Resample, MatchesImageMagicksResizeWithTheSameKernels)
{
    const QImage photo = TestPattern(400, 300, QImage::Format_RGB32);
    const struct {
        ResampleFilter filter;
        Magick::FilterTypes magickFilter;
    } filters[] = {{ResampleFilter::Bilinear, Magick::TriangleFilter}, {ResampleFilter::Bicubic, Magick::CatromFilter}};
    for (const auto &f : filters) {
        for (const QSize size : {QSize(100, 75), QSize(123, 301), QSize(1000, 700)}) {
            SCOPED_TRACE(testing::Message() << "filter " << int(f.filter) << " to " << size.width() << "x" << size.height());
            const QImage reference = ResizeWithImageMagick(photo, size, f.magickFilter);
            // A mean channel difference below one level on a 400x300 pattern, for shrinking, mixed
            // and enlarging sizes.
            EXPECT_LT(MeanChannelDifference(ResampleImageTo(photo, size.width(), size.height(), f.filter), reference), 1.0);
        }
    }
}

// A caller on the user interface's thread is let breathe all through a large resample, and the
// picture is the same as without the hook.
TEST(Resample, BreathesAllThroughALargePicture)
{
    const QImage photo = TestPattern(1200, 900, QImage::Format_RGB32);
    for (const ResampleFilter filter : {ResampleFilter::Bilinear, ResampleFilter::Bicubic}) {
        int breaths = 0;
        const QImage breathing = ResampleImageTo(photo, 400, 640, filter, [&breaths] { ++breaths; });
        // 640 rows, one breath every 16 of them.
        EXPECT_EQ(breaths, 640 / 16);
        EXPECT_EQ(breathing, ResampleImageTo(photo, 400, 640, filter));
    }
}

TEST(ResizeCanvas, PlacesThePictureAtItsOffsetOnTheBackground)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    const struct {
        HorizontalAlign h;
        VerticalAlign v;
        int x, y;
    } cases[] = {
        {HorizontalAlign::Center, VerticalAlign::Center, 3, 2},
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 0},
        {HorizontalAlign::Right, VerticalAlign::Bottom, 7, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Centred on 11x7, a 4x2 image starts at ((11 - 4) / 2, (7 - 2) / 2) = (3, 2) with integer
        // halves; right and bottom alignment put it at (7, 5).
        const QImage out = ResizeCanvas(picture, 11, 7, c.h, c.v, 255, qRgb(200, 0, 0));
        ASSERT_EQ(out.size(), QSize(11, 7));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool inside = x >= c.x && x < c.x + 4 && y >= c.y && y < c.y + 2;
                ASSERT_EQ(out.pixel(x, y), inside ? qRgb(1, 2, 3) : qRgb(200, 0, 0)) << x << "," << y;
            }
    }
    // A smaller canvas cuts (old - new) / 2 from the left and top.
    const QImage wide = TestPattern(10, 3, QImage::Format_RGB32);
    // Cutting 10 to 6 wide removes (10 - 6) / 2 = 2 columns on the left, so output column x is
    // source column x + 2.
    const QImage cut = ResizeCanvas(wide, 6, 3, HorizontalAlign::Center, VerticalAlign::Center, 255, qRgb(0, 0, 0));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(cut.pixel(x, 1), wide.pixel(x + 2, 1));
    // A transparent new area makes a picture with alpha.
    const QImage clear = ResizeCanvas(picture, 6, 2, HorizontalAlign::Left, VerticalAlign::Top, 0, qRgb(9, 9, 9));
    EXPECT_EQ(qAlpha(clear.pixel(5, 0)), 0);
    EXPECT_EQ(clear.pixel(0, 0), qRgb(1, 2, 3));
}

} // namespace
