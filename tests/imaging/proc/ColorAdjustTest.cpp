/*
 * Checks the greyscale conversion and the brightness, contrast and saturation adjustment against
 * exact values worked out by hand. Most cases use a small flat image, so a single pixel stands for
 * the whole result. Alpha is compared through alphaOf, which isolates the alpha channel. Format
 * rules are checked too: indexed and 1-bit input is expanded, grey input stays one byte per pixel,
 * and ARGB32 keeps its alpha.
 */
#include "imaging/proc/ColorAdjust.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

QImage filled(QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    // 5x3 is enough for a flat fill; the tests read one pixel out of it.
    QImage image(5, 3, format);
    image.fill(colour);
    return image;
}

QImage alphaOf(const QImage &image)
{
    // Going through ARGB32 first gives every source format a real alpha channel, opaque where it
    // had none, before only the alpha is kept.
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

TEST(Gray, UsesLuminanceWeights)
{
    const struct {
        QRgb colour;
        int grey;
    } cases[] = {
        {qRgb(255, 0, 0), 76},      // 0.299 · 255 = 76.2
        {qRgb(0, 255, 0), 150},     // 0.587 · 255 = 149.7
        {qRgb(0, 0, 255), 29},      // 0.114 · 255 = 29.1
        {qRgb(100, 150, 200), 141}, // 29.9 + 88.05 + 22.8
        {qRgb(255, 255, 255), 255},
        {qRgb(0, 0, 0), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        const QImage grey = ConvertToGray(filled(c.colour));
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey.pixel(2, 1), qRgb(c.grey, c.grey, c.grey));
        // The same colour at alpha 0x40 must give the same grey value, keep the 0x40 alpha, and
        // stay ARGB32 instead of becoming Grayscale8.
        const QImage translucent = ConvertToGray(filled((c.colour & 0xffffff) | 0x40000000u, QImage::Format_ARGB32));
        ASSERT_EQ(translucent.format(), QImage::Format_ARGB32);
        EXPECT_EQ(translucent.pixel(2, 1), qRgba(c.grey, c.grey, c.grey, 0x40));
    }
}

TEST(Gray, EveryFormatGivesGreyAndKeepsResolution)
{
    const struct {
        QImage::Format in, out;
    } cases[] = {
        {QImage::Format_Mono, QImage::Format_Grayscale8},     {QImage::Format_Indexed8, QImage::Format_Grayscale8},
        {QImage::Format_Grayscale8, QImage::Format_Grayscale8}, {QImage::Format_RGB32, QImage::Format_Grayscale8},
        {QImage::Format_ARGB32, QImage::Format_ARGB32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // ARGB32 is built directly so that the pattern keeps its alpha; the other formats are
        // converted from an RGB32 pattern.
        QImage image = c.in == QImage::Format_ARGB32 ? TestPattern(30, 20, c.in)
                                                     : TestPattern(30, 20, QImage::Format_RGB32).convertToFormat(c.in);
        image.setDotsPerMeterX(3937);
        const QImage grey = ConvertToGray(image);
        EXPECT_EQ(grey.format(), c.out);
        EXPECT_EQ(grey.dotsPerMeterX(), 3937);
        EXPECT_TRUE(grey.convertToFormat(QImage::Format_RGB32).isGrayscale());
        // Grey and 1-bit black-and-white input are already grey, so they must come back with no
        // channel changed.
        if (c.in == QImage::Format_Grayscale8 || c.in == QImage::Format_Mono) {
            EXPECT_EQ(MaxChannelDifference(grey, image), 0); // already grey: unchanged
        }
        if (c.in == QImage::Format_ARGB32) {
            EXPECT_EQ(alphaOf(grey), alphaOf(image));
        }
    }
    EXPECT_TRUE(ConvertToGray(QImage()).isNull());
}

TEST(BrightnessContrastSaturation, ZerosChangeNothing)
{
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                        QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        const QImage image = TestPattern(40, 30, format);
        const QImage out = AdjustBrightnessContrastSaturation(image, 0, 0, 0);
        EXPECT_EQ(MaxChannelDifference(out, image), 0);
        // Palettes are expanded.
        EXPECT_GT(out.depth(), 1);
        // Depth above 1 and a format other than Indexed8 mean both 1-bit and palette input were
        // expanded, even though nothing was adjusted.
        EXPECT_NE(out.format(), QImage::Format_Indexed8);
    }
}

TEST(BrightnessContrastSaturation, ExtremesAndHandComputedValues)
{
    const struct {
        const char *name;
        int brightness, contrast, saturation;
        QRgb in, expected;
    } cases[] = {
        {"brightness +255 gives white", 255, 0, 0, qRgb(10, 100, 200), qRgb(255, 255, 255)},
        {"brightness -255 gives black", -255, 0, 0, qRgb(10, 100, 250), qRgb(0, 0, 0)},
        {"brightness is added", 20, 0, 0, qRgb(10, 100, 250), qRgb(30, 120, 255)},
        {"brightness beyond the range is clamped", 1000, 0, 0, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"contrast -100 gives mid-grey", 0, -100, 0, qRgb(10, 100, 250), qRgb(128, 128, 128)},
        {"contrast beyond the range is clamped", 0, -500, 0, qRgb(255, 0, 3), qRgb(128, 128, 128)},
        {"contrast +50 scales by 1.5 about 128", 0, 50, 0, qRgb(68, 128, 188), qRgb(38, 128, 218)},
        {"contrast +100 doubles and clamps", 0, 100, 0, qRgb(100, 10, 200), qRgb(72, 0, 255)},
        {"saturation +100 doubles the distance from luminance 141", 0, 0, 100, qRgb(100, 150, 200),
         qRgb(59, 159, 255)},
        {"saturation -50 halves it, halves rounded away from luminance", 0, 0, -50, qRgb(100, 150, 200),
         qRgb(120, 146, 171)},
        {"brightness before contrast", 28, 100, 0, qRgb(100, 100, 100), qRgb(128, 128, 128)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = AdjustBrightnessContrastSaturation(filled(c.in), c.brightness, c.contrast, c.saturation);
        ASSERT_EQ(out.format(), QImage::Format_RGB32);
        EXPECT_EQ(out.pixel(4, 2), c.expected);
    }
}

TEST(BrightnessContrastSaturation, SaturationMinus100IsGreyAndAlphaIsKept)
{
    const QImage colour = TestPattern(64, 48, QImage::Format_RGB32);
    // Saturation -100 removes all colour, so the result must be within one level of ConvertToGray
    // on the same pattern.
    EXPECT_LE(MaxChannelDifference(AdjustBrightnessContrastSaturation(colour, 0, 0, -100), ConvertToGray(colour)), 1);

    const QImage translucent = TestPattern(64, 48, QImage::Format_ARGB32);
    const QImage out = AdjustBrightnessContrastSaturation(translucent, 40, 30, -60);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_EQ(alphaOf(out), alphaOf(translucent));
    // The alpha must match exactly while the colour moves by more than 20 levels, so the
    // adjustment acts on colour only.
    EXPECT_GT(MaxChannelDifference(out, translucent), 20);

    // Grey stays grey and one byte a pixel; saturation has nothing to act on.
    const QImage grey = AdjustBrightnessContrastSaturation(filled(qRgb(100, 100, 100), QImage::Format_Grayscale8),
                                                           10, 0, 100);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    // 100 + 10 brightness gives 110; saturation +100 has no effect on grey.
    EXPECT_EQ(grey.pixel(0, 0), qRgb(110, 110, 110));
    EXPECT_TRUE(AdjustBrightnessContrastSaturation(QImage(), 10, 10, 10).isNull());
}

} // namespace
