/*
 * Drives the engine's watermark step on a white work image and through whole conversion jobs, and
 * checks where drawn pixels land. drawOn prepares the watermark layers, installs a white bitmap
 * and the blank-margin scale, runs WatermarkStep, then removes the layers again. Positions are
 * measured with changedArea, the bounding box of every pixel that is not white, against a red
 * image watermark or a text watermark set up on the fixture's members. The resize manager is
 * installed for each test and cleared after it.
 */
#include "engine/TQxImageManager.h"

#include "imaging/io/ImageIO.h"
#include "imaging/io/OutputPreparation.h"
#include "imaging/resize/TQxResizeManager.h"
#include "support/FakePrompts.h"
#include "support/TestImages.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

// The smallest rectangle holding every pixel that differs from the background.
QRect changedArea(const QImage &image, QRgb background)
{
    // An empty QRect united with a pixel's rectangle yields that rectangle, so the first differing
    // pixel starts the area and later ones widen it; an image with no differing pixel returns an
    // empty rect.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

class WatermarkApplication : public ::testing::Test {
protected:
    void SetUp() override { SetResizeManagerInstance(&resize_); }
    void TearDown() override { SetResizeManagerInstance(nullptr); }

    QString path(const QString &name) const { return dir_.path() + u'/' + name; }

    QString solidPicture(const QString &name, QSize size, QRgb colour)
    {
        WorkImage image;
        image.Bitmap = QImage(size, QImage::Format_RGB32);
        image.Bitmap.fill(colour);
        IOContext context;
        EXPECT_TRUE(SaveImageFile(path(name), image, context).ok());
        return path(name);
    }

    // Draws the job's watermarks once on a white work image of `size` with the given margins.
    QImage drawOn(QSize size, TBlankScale blank)
    {
        // The layers are prepared first and removed last, around the step that draws them, so each
        // call leaves no layer behind.
        engine_.PrepareWatermarkLayers(&watermark_);
        engine_.WorkImageForTests().Bitmap = QImage(size, QImage::Format_RGB32);
        engine_.WorkImageForTests().Bitmap.fill(kWhite);
        // FBlankScale describes the padded margins; {0, 0} means the picture fills the whole
        // image.
        engine_.Pipeline().FBlankScale = blank;
        engine_.WatermarkStep(&watermark_);
        engine_.RemoveWatermarkLayers();
        return engine_.WorkImageForTests().Bitmap;
    }

    // The mark is 400 x 200, so a box scaled to a share of the picture width is half as high as it
    // is wide.
    void useRedImageWatermark(TAlignMode align, float scale)
    {
        image_.ImageFileName = solidPicture(QStringLiteral("mark.png"), QSize(400, 200), kRed);
        image_.Align.ModeIdx = align;
        image_.Scale = scale;
        watermark_.IwmInfo = &image_;
    }

    QTemporaryDir dir_;
    TQxResizeManager resize_;
    FakePrompts prompts_;
    TQxImageManager engine_{prompts_};
    TImageWatermarkInfo image_;
    TTextWatermarkInfo text_;
    // watermark_ points at image_ or text_ through IwmInfo and TwmInfo, so both stay alive as long
    // as the fixture.
    TWatermarkInfo watermark_;
};

TEST_F(WatermarkApplication, ImageWatermarkSitsInTheCornerOfTheWholePicture)
{
    useRedImageWatermark(amButtomRight, 25);
    const QImage out = drawOn(QSize(1024, 768), {0, 0});
    // Scale 25 of width 1024 gives a 256 x 128 box; bottom right puts it at x 1024 - 256 = 768 and
    // y 768 - 128 = 640.
    EXPECT_EQ(changedArea(out, kWhite), QRect(768, 640, 256, 128));
    EXPECT_EQ(out.pixel(800, 700), kRed);
}

TEST_F(WatermarkApplication, ImageWatermarkKeepsToThePictureAreaOfAPaddedOutput)
{
    useRedImageWatermark(amButtomRight, 25);
    // Picture area 768 x 768 from x = 128: the box is 192 x 96 and ends at (896, 768).
    const QImage out = drawOn(QSize(1024, 768), {0.25f, 0});
    // The left edge is 896 - 192 = 704 and the top 768 - 96 = 672.
    EXPECT_EQ(changedArea(out, kWhite), QRect(704, 672, 192, 96));
}

TEST_F(WatermarkApplication, HalfOpacityBlendsHalfTheWatermark)
{
    useRedImageWatermark(amCenter, 50);
    image_.Opacity = 50;
    const QImage out = drawOn(QSize(200, 100), {0, 0});
    const QRgb centre = out.pixel(100, 50);
    // Red over white keeps red at 255, while green and blue fall from 255 to about half at 50 %
    // opacity.
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_NEAR(qGreen(centre), 128, 1);
    EXPECT_NEAR(qBlue(centre), 128, 1);
}

TEST_F(WatermarkApplication, TilesWithoutGapCoverThePictureAreaEdgeToEdge)
{
    useRedImageWatermark(amTopLeft, 25);
    image_.Mode = wmTile;
    image_.Gap = 0;
    const QImage out = drawOn(QSize(200, 100), {0.5f, 0}); // picture area x = 50 .. 149
    // Gap 0 tiles must meet edge to edge: every pixel of the 100 x 100 picture area turns red and
    // nothing outside it changes.
    EXPECT_EQ(changedArea(out, kWhite), QRect(50, 0, 100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 150; ++x)
            ASSERT_EQ(out.pixel(x, y), kRed) << x << "," << y;
}

// A watermark picture that cannot be read draws nothing, and the job says so once.
TEST_F(WatermarkApplication, UnreadableWatermarkPictureDrawsNothing)
{
    image_.ImageFileName = path(QStringLiteral("missing.png"));
    watermark_.IwmInfo = &image_;
    EXPECT_TRUE(changedArea(drawOn(QSize(64, 48), {0, 0}), kWhite).isEmpty());
    ASSERT_EQ(prompts_.failures.size(), 1);
    // The single failure text begins with the watermark's file name.
    EXPECT_TRUE(prompts_.failures[0].startsWith(image_.ImageFileName));
}

TEST_F(WatermarkApplication, TextWatermarkDrawsInsideItsBoxOnly)
{
    text_.TextInfo.Text = QStringList{QStringLiteral("Velmoz")};
    text_.TextInfo.FontColor = 0xFF000000;
    text_.Align.ModeIdx = amCenter;
    text_.Scale = 50;
    watermark_.TwmInfo = &text_;
    const QImage out = drawOn(QSize(400, 200), {0, 0});
    const QRect area = changedArea(out, kWhite);
    ASSERT_FALSE(area.isEmpty());
    // Half the width of the picture at most, centred.
    EXPECT_LE(area.width(), 201);
    EXPECT_NEAR(area.center().x(), 200, 3);
    // The vertical centre gets a wider tolerance than the horizontal one.
    EXPECT_NEAR(area.center().y(), 100, 10);
}

// Per-image texts: each image shows its own entry, so two images with different texts differ.
TEST_F(WatermarkApplication, PerImageTextsFollowTheSourcePosition)
{
    text_.TextInfo.Text = QStringList{QStringLiteral("unused")};
    text_.TextInfo.IsPre = false;
    text_.TextInfo.WarterMarkList = {QStringList{QStringLiteral("I")}, QStringList{QStringLiteral("WWWW")}};
    text_.Scale = 80;
    watermark_.TwmInfo = &text_;
    // Both entries read the same white source, so only the per-image text makes the outputs
    // differ: "I" for the first and "WWWW" for the second, whose drawn area must be wider.
    const QString source = solidPicture(QStringLiteral("white.png"), QSize(300, 100), kWhite);
    const TFormatInfo png = TPngFormatInfo{};
    TConvertInfo info;
    info.SrcFiles = {source, source};
    info.DesFiles = {path(QStringLiteral("0.png")), path(QStringLiteral("1.png"))};
    info.ImageCount = 2;
    info.Format = ifPng;
    info.PFormatInfo = &png;
    info.PWMInfo = &watermark_;
    ASSERT_EQ(engine_.ConvertImages(info).Converted, 2);
    WorkImage first, second;
    ASSERT_TRUE(LoadForTest(info.DesFiles[0], first).ok());
    ASSERT_TRUE(LoadForTest(info.DesFiles[1], second).ok());
    EXPECT_LT(changedArea(first.Bitmap, kWhite).width(), changedArea(second.Bitmap, kWhite).width());
    EXPECT_EQ(text_.TextInfo.Count, 1);
}

// Whatever way a job ends, it leaves no watermark layer behind.
TEST_F(WatermarkApplication, EveryJobRemovesItsLayers)
{
    useRedImageWatermark(amCenter, 50);
    text_.TextInfo.Text = QStringList{QStringLiteral("x")};
    watermark_.TwmInfo = &text_;
    QFile garbage(path(QStringLiteral("broken.png")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // These bytes are no decodable picture, giving a source that fails to load.
    garbage.write("\x89PNG\r\n\x1a\n not really");
    garbage.close();
    const QString good = solidPicture(QStringLiteral("good.png"), QSize(50, 40), kWhite);
    const TFormatInfo png = TPngFormatInfo{};

    struct Case {
        const char *name;
        QStringList sources;
        bool inOneDoc;
        TImageFormat format;
    };
    const Case cases[] = {
        {"per file", {good}, false, ifPng},
        {"unreadable source", {garbage.fileName()}, false, ifPng},
        {"one document", {good, garbage.fileName()}, true, ifTiff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TConvertInfo info;
        info.SrcFiles = c.sources;
        for (const QString &source : c.sources)
            info.DesFiles << path(ExtractFileTitle(source) + QStringLiteral("-out.") + GetFormatExt(c.format));
        info.ImageCount = int(c.sources.size());
        info.Format = c.format;
        // Only PNG gets format info; the TIFF document case passes none.
        info.PFormatInfo = c.format == ifPng ? &png : nullptr;
        info.InOneDoc = c.inOneDoc;
        // EdtName and DesFolder name the single document of the InOneDoc case.
        info.EdtName = QStringLiteral("document");
        info.DesFolder = dir_.path();
        info.PWMInfo = &watermark_;
        engine_.ConvertImages(info);
        // After every case, failing and document ones included, both layer indices are back at -1,
        // the layer manager is empty and the blank scale's x is 0 again.
        EXPECT_EQ(engine_.ImageLayerIndex(), -1);
        EXPECT_EQ(engine_.TextLayerIndex(), -1);
        EXPECT_EQ(engine_.LayerManager().Count(), 0);
        EXPECT_EQ(engine_.Pipeline().FBlankScale.x, 0);
    }
}

} // namespace
