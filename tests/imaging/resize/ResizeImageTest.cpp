#include "imaging/resize/TQxResizeManager.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

WorkImage flatPicture(int width, int height, QRgb color)
{
    WorkImage image;
    image.Bitmap = QImage(width, height, QImage::Format_RGB32);
    image.Bitmap.fill(color);
    image.Params.OriginalWidth = width;
    image.Params.OriginalHeight = height;
    return image;
}

TResizeInfo request(TBySizeInfo &size)
{
    TResizeInfo info;
    info.ResizeType = rtBySize;
    info.PInfo = &size;
    return info;
}

TEST(ResampleImage, FillAndCropCutsTheCoverToTheBoxWithOneWhiteRow)
{
    const QRgb blue = qRgb(0, 0, 255);
    WorkImage image = flatPicture(4000, 3000, blue);
    TBySizeInfo size;
    size.Width = 800;
    size.Height = 800;
    size.Rule = rrFillAndCrop;
    const TResizeInfo info = request(size);
    TQxResizeManager manager;
    manager.ResampleImage(&info, image);
    ASSERT_EQ(image.Bitmap.size(), QSize(800, 800));
    for (int x = 0; x < 800; x += 7) {
        EXPECT_EQ(image.Bitmap.pixel(x, 798), blue) << x;
        EXPECT_EQ(image.Bitmap.pixel(x, 799), qRgb(255, 255, 255)) << x;
    }
    // ResizeImage leaves rule 3 alone: ResampleImage finished it.
    manager.ResizeImage(&info, nullptr, image);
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
    manager.ResampleImage(&info, image);
    ASSERT_EQ(image.Bitmap.size(), QSize(1023, 575));
    manager.ResizeImage(&info, nullptr, image);
    ASSERT_EQ(image.Bitmap.size(), QSize(1024, 768));
    // The picture lands at ((1024 - 1023) / 2, (768 - 575) / 2) = (0, 96).
    const QRgb background = qRgb(0, 128, 255);
    EXPECT_EQ(image.Bitmap.pixel(0, 95), background);
    EXPECT_EQ(image.Bitmap.pixel(0, 96), red);
    EXPECT_EQ(image.Bitmap.pixel(1022, 670), red);
    EXPECT_EQ(image.Bitmap.pixel(1023, 300), background);
    EXPECT_EQ(image.Bitmap.pixel(500, 671), background);
}

TEST(ResizeImage, GrowsTheCanvasForABorderInPixelsOrPerCent)
{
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
        manager.ResampleImage(&info, image);
        manager.ResizeImage(&info, &border, image);
        EXPECT_EQ(image.Bitmap.size(), c.expected);
    }
}

TEST(ResampleImage, NothingHappensWithoutARequestOrAtTheSameSize)
{
    TQxResizeManager manager;
    WorkImage image = flatPicture(64, 48, qRgb(3, 4, 5));
    const QImage before = image.Bitmap;
    manager.ResampleImage(nullptr, image);
    TResizeInfo original;
    manager.ResampleImage(&original, image);
    TByPercentInfo hundred{100, rfBicubic};
    TResizeInfo percent;
    percent.ResizeType = rtByPercent;
    percent.PInfo = &hundred;
    manager.ResampleImage(&percent, image);
    manager.ResizeImage(&percent, nullptr, image);
    EXPECT_EQ(image.Bitmap.constBits(), before.constBits()) << "not even copied";
}

} // namespace

namespace {

TEST(ResampleImage, ExtremePercentsNeitherVanishNorRunAway)
{
    const struct {
        qint32 percent;
        bool expectPicture;
        QSize size;
    } cases[] = {{0, true, QSize(1, 1)}, {1, true, QSize(1, 1)}, {10000, false, QSize()}};
    TQxResizeManager manager;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        WorkImage image = flatPicture(30, 20, qRgb(9, 8, 7));
        if (c.percent == 10000)
            image = flatPicture(200, 150, qRgb(9, 8, 7)); // 20000 x 15000 is over the pixel budget
        TByPercentInfo percent{c.percent, rfBicubic};
        TResizeInfo info;
        info.ResizeType = rtByPercent;
        info.PInfo = &percent;
        manager.ResampleImage(&info, image);
        EXPECT_EQ(!image.Bitmap.isNull(), c.expectPicture);
        if (c.expectPicture) {
            EXPECT_EQ(image.Bitmap.size(), c.size);
        }
    }
}

} // namespace
