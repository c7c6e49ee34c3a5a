/*
 * Drives TQxResizeManager through its two image steps in order: ResampleImage scales the bitmap of
 * a WorkImage to the picture size a request asks for, then ResizeImage lays out the final canvas,
 * padding or adding a border. Flat single-colour pictures make sizes and pixels at known rows and
 * columns show where the picture ends and background begins. Further cases check that empty or
 * same-size requests change nothing and that an oversized result fails with its size in the
 * message.
 */
#include "imaging/resize/TQxResizeManager.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

// Records the bitmap's own size as the original size, so sizes are worked out from the same
// dimensions as the pixels.
WorkImage flatPicture(int width, int height, QRgb color)
{
    WorkImage image;
    image.Bitmap = QImage(width, height, QImage::Format_RGB32);
    image.Bitmap.fill(color);
    image.Params.OriginalWidth = width;
    image.Params.OriginalHeight = height;
    return image;
}

// Wraps a by-size request into the PInfo slot of a TResizeInfo.
TResizeInfo request(const TBySizeInfo &size)
{
    TResizeInfo info;
    info.PInfo = size;
    return info;
}

TEST(ResampleImage, FillAndCropCutsTheCoverToTheBoxWithOneWhiteRow)
{
    const QRgb blue = qRgb(0, 0, 255);
    // Covering 800 x 800 from 4000 x 3000 scales to 1066 x 799, as FitCrop shows, so after
    // cropping the width fills the box but one row is short.
    WorkImage image = flatPicture(4000, 3000, blue);
    TBySizeInfo size;
    size.Width = 800;
    size.Height = 800;
    size.Rule = rrFillAndCrop;
    const TResizeInfo info = request(size);
    TQxResizeManager manager;
    EXPECT_TRUE(manager.ResampleImage(&info, image).ok());
    ASSERT_EQ(image.Bitmap.size(), QSize(800, 800));
    // Row 798 is the last picture row and row 799 the uncovered one, filled with white; x steps by
    // 7 to sample across the width.
    for (int x = 0; x < 800; x += 7) {
        EXPECT_EQ(image.Bitmap.pixel(x, 798), blue) << x;
        EXPECT_EQ(image.Bitmap.pixel(x, 799), qRgb(255, 255, 255)) << x;
    }
    // ResizeImage leaves rule 3 alone: ResampleImage finished it.
    EXPECT_TRUE(manager.ResizeImage(&info, nullptr, image).ok());
    EXPECT_EQ(image.Bitmap.size(), QSize(800, 800));
}

TEST(ResizeImage, FitAndPadCentresThePictureOnTheBackground)
{
    const QRgb red = qRgb(255, 0, 0);
    WorkImage image = flatPicture(1920, 1080, red);
    TBySizeInfo size;
    size.Width = 1024;
    size.Height = 768;
    size.Rule = rrFitAndPad;
    size.Background = 0x00FF8000; // 0x00BBGGRR: blue 255, green 128
    const TResizeInfo info = request(size);
    TQxResizeManager manager;
    EXPECT_TRUE(manager.ResampleImage(&info, image).ok());
    // Fitting 1920 x 1080 into 1024 x 768 gives 1023 x 575, one pixel short each way.
    ASSERT_EQ(image.Bitmap.size(), QSize(1023, 575));
    EXPECT_TRUE(manager.ResizeImage(&info, nullptr, image).ok());
    ASSERT_EQ(image.Bitmap.size(), QSize(1024, 768));
    // The picture lands at ((1024 - 1023) / 2, (768 - 575) / 2) = (0, 96).
    const QRgb background = qRgb(0, 128, 255);
    // Row 95 is just above the picture and row 96 its first row; (1022, 670) is its last pixel,
    // since 96 + 575 - 1 = 670; column 1023 and row 671 lie outside it.
    EXPECT_EQ(image.Bitmap.pixel(0, 95), background);
    EXPECT_EQ(image.Bitmap.pixel(0, 96), red);
    EXPECT_EQ(image.Bitmap.pixel(1022, 670), red);
    EXPECT_EQ(image.Bitmap.pixel(1023, 300), background);
    EXPECT_EQ(image.Bitmap.pixel(500, 671), background);
}

TEST(ResizeImage, GrowsTheCanvasForABorderInPixelsOrPerCent)
{
    // Method 0 adds the sides as pixels; method 1 reads them as per cent of the fitted picture, so
    // top and bottom 5 % of 575 give 28.75, rounded to 29, and right 20 % of 1023 gives 204.6,
    // rounded to 205.
    const struct {
        qint32 method;
        QSize expected;
    } cases[] = {
        {0, QSize(1024 + 10 + 20, 768 + 5 + 5)},
        // Per cent of the fitted picture (1023 x 575): 10 % is Round(10 * 10.23) = 102, and so on.
        {1, QSize(1024 + 102 + 205, 768 + 29 + 29)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        WorkImage image = flatPicture(1920, 1080, qRgb(1, 1, 1));
        TBySizeInfo size;
        // The box stays at its default; both expected sizes start from a 1024 x 768 canvas.
        size.Rule = rrFitAndPad;
        const TResizeInfo info = request(size);
        TBorderInfo border;
        border.ApplyBorder = true;
        border.BorderMethod = c.method;
        border.Left = 10;
        border.Right = 20;
        border.Top = 5;
        border.Bottom = 5;
        TQxResizeManager manager;
        EXPECT_TRUE(manager.ResampleImage(&info, image).ok());
        EXPECT_TRUE(manager.ResizeImage(&info, &border, image).ok());
        EXPECT_EQ(image.Bitmap.size(), c.expected);
    }
}

TEST(ResampleImage, NothingHappensWithoutARequestOrAtTheSameSize)
{
    TQxResizeManager manager;
    WorkImage image = flatPicture(64, 48, qRgb(3, 4, 5));
    const QImage before = image.Bitmap;
    // A null request, a request with no size record and 100 % must each leave the bitmap alone.
    EXPECT_TRUE(manager.ResampleImage(nullptr, image).ok());
    TResizeInfo original;
    EXPECT_TRUE(manager.ResampleImage(&original, image).ok());
    TByPercentInfo hundred{100, rfBicubic};
    TResizeInfo percent;
    percent.PInfo = hundred;
    EXPECT_TRUE(manager.ResampleImage(&percent, image).ok());
    EXPECT_TRUE(manager.ResizeImage(&percent, nullptr, image).ok());
    // Equal constBits means the bitmap still shares the same pixel data, so it was neither
    // reallocated nor converted.
    EXPECT_EQ(image.Bitmap.constBits(), before.constBits()) << "not even copied";
}

} // namespace

namespace {

// A per cent of nothing still gives a pixel; one beyond the pixel budget fails with that reason
// and leaves the picture as it was.
TEST(ResampleImage, ExtremePercentsNeitherVanishNorRunAway)
{
    // Per cents 0 and 1 shrink 30 x 20 below a pixel but must still give 1 x 1; 10000 % of 200 x
    // 150 asks for 20000 x 15000, which is refused.
    const struct {
        qint32 percent;
        QSize source, result;
        bool ok;
    } cases[] = {{0, {30, 20}, {1, 1}, true}, {1, {30, 20}, {1, 1}, true}, {10000, {200, 150}, {200, 150}, false}};
    TQxResizeManager manager;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        WorkImage image = flatPicture(c.source.width(), c.source.height(), qRgb(9, 8, 7));
        TResizeInfo info;
        info.PInfo = TByPercentInfo{c.percent, rfBicubic};
        const IOResult result = manager.ResampleImage(&info, image);
        EXPECT_EQ(result.ok(), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(result.message.contains(QStringLiteral("20000 x 15000"))) << result.message.toStdString();
        }
        // After the refusal the picture keeps its 200 x 150 size.
        EXPECT_EQ(image.Bitmap.size(), c.result);
    }
}

} // namespace
