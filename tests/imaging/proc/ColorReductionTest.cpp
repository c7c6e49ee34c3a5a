/*
 * Checks alpha removal, expansion to 24-bit, palette reduction and adding opaque alpha, mostly by
 * comparing the colours that come out with the colours that went in. colorsOf collects the
 * distinct ARGB values of a result, and meanLuma averages qGray over it, so dithered output can be
 * judged by how many colours it uses and how bright it is overall. Tolerances are set as fractions
 * of 255 or as mean channel errors, because exact pixel values depend on the dithering.
 */
#include "imaging/proc/ColorReduction.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

QSet<QRgb> colorsOf(const QImage &image)
{
    // Converting to ARGB32 lets palette and 1-bit results be read through pixel() the same way as
    // any other format.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> set;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            set.insert(rgb.pixel(x, y));
    return set;
}

double meanLuma(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            sum += qGray(rgb.pixel(x, y));
    // Divides by the pixel count, which would be zero for an empty image; every caller here passes
    // a non-empty one.
    return sum / (rgb.width() * rgb.height());
}

TEST(RemoveAlpha, MergesOntoTheBackgroundOrOnlyDropsTheAlpha)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 128));
    image.setPixel(1, 0, qRgba(0, 0, 255, 0));
    const QImage merged = RemoveAlpha(image, true, qRgb(255, 255, 255));
    EXPECT_FALSE(merged.hasAlphaChannel());
    // Red at alpha 128 over white: the green and blue channels become 255 · 127 / 255 = 127, and
    // red stays 255. A pixel at alpha 0 becomes the background.
    EXPECT_EQ(merged.pixel(0, 0), qRgb(255, 127, 127));
    EXPECT_EQ(merged.pixel(1, 0), qRgb(255, 255, 255));
    // With merging off, only the alpha is dropped and each pixel keeps its stored colour, even
    // where it was fully transparent.
    const QImage dropped = RemoveAlpha(image, false, qRgb(255, 255, 255));
    EXPECT_EQ(dropped.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(dropped.pixel(1, 0), qRgb(0, 0, 255));

    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0)});
    indexed.fill(0);
    const QImage mergedIndexed = RemoveAlpha(indexed, true, qRgb(255, 255, 255));
    EXPECT_EQ(mergedIndexed.format(), QImage::Format_Indexed8) << "a palette picture keeps its palette";
    // The single transparent palette entry is merged onto white, and the image stays Indexed8.
    EXPECT_EQ(mergedIndexed.pixel(0, 0), qRgb(255, 255, 255));

    const QImage opaque = TestPattern(4, 4, QImage::Format_RGB32);
    // A picture with no alpha must come back equal to its input whatever background is given.
    EXPECT_EQ(RemoveAlpha(opaque, true, qRgb(0, 0, 0)), opaque);
}

TEST(ConvertTo24Bit, ExpandsEveryFormatAndDropsAlphaWithoutMerging)
{
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                        QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        const QImage source = TestPattern(20, 10, format);
        const QImage converted = ConvertTo24Bit(source);
        EXPECT_EQ(converted.format(), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                ASSERT_EQ(converted.pixel(x, y), source.pixel(x, y) | 0xff000000u) << x << "," << y;
    }
}

TEST(ConvertToPalette, TwoColoursAreBlackAndWhiteAndKeepEachGreysBrightness)
{
    for (const int grey : {0, 17, 64, 128, 200, 240, 255}) {
        SCOPED_TRACE(grey);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(qRgb(grey, grey, grey));
        // Two colours give a 1-bit image of black and white. Dithering must keep the mean
        // brightness within 2% of 255 (about 5 levels) of each flat grey.
        const QImage mono = ConvertToPalette(image, 2);
        EXPECT_EQ(mono.format(), QImage::Format_Mono);
        const QSet<QRgb> colors = colorsOf(mono);
        EXPECT_TRUE(colors.size() <= 2);
        for (QRgb c : colors)
            EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
        EXPECT_NEAR(meanLuma(mono), grey, 255 * 0.02);
    }
}

TEST(ConvertToPalette, ReducesToAtMostTheAskedColoursWithSmallError)
{
    const QImage photo = TestPattern(200, 150, QImage::Format_RGB32);
    const struct {
        int colors;
        double maxMeanError;
    } cases[] = {{256, 10}, {16, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colors);
        const QImage reduced = ConvertToPalette(photo, c.colors);
        EXPECT_EQ(reduced.format(), QImage::Format_Indexed8);
        EXPECT_LE(reduced.colorCount(), c.colors);
        EXPECT_LE(colorsOf(reduced).size(), c.colors);
        // Compare colour only: the pattern has no alpha after conversion to RGB32.
        EXPECT_LT(MeanChannelDifference(reduced, photo), c.maxMeanError * 3 / 4);
        // Ordered dithering keeps a flat area's mean colour.
        EXPECT_NEAR(meanLuma(reduced), meanLuma(photo), 255 * 0.03);
    }
}

TEST(ConvertToPalette, APictureWithFewColoursKeepsThemExactly)
{
    QImage image(10, 10, QImage::Format_RGB32);
    const QRgb five[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 3), qRgb(250, 250, 250), qRgb(9, 99, 199)};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, five[(x + y) % 5]);
    for (const int colors : {16, 256}) {
        SCOPED_TRACE(colors);
        const QImage reduced = ConvertToPalette(image, colors);
        EXPECT_EQ(MaxChannelDifference(reduced, image), 0);
    }
}

TEST(AttachOpaqueAlpha, AddsFullAlphaOnlyWhereThereIsNone)
{
    const QImage opaque = AttachOpaqueAlpha(TestPattern(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(opaque.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(qAlpha(opaque.pixel(x, y)), 255);
    const QImage withAlpha = TestPattern(8, 8, QImage::Format_ARGB32);
    // An image that already has alpha must come back equal to its input; its alpha is not
    // overwritten with 255.
    EXPECT_EQ(AttachOpaqueAlpha(withAlpha), withAlpha);
}

} // namespace
