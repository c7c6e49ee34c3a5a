/*
 * Tests of the helpers that ready a WorkImage for writing: file extensions by format index,
 * colour-mode codes, icon entry tables, and PrepareFormatParameters, which copies a format
 * record's settings into the image's parameters. pictureWithMetadata fills every metadata field,
 * so each test can see which fields a record keeps and which it clears.
 */
#include "imaging/io/OutputPreparation.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

WorkImage pictureWithMetadata(QImage::Format format)
{
    WorkImage image;
    image.Bitmap = TestPattern(100, 40, format);
    image.Params.Exif = QByteArray("II*\0", 4);
    image.Params.Xmp = "<x:xmpmeta/>";
    image.Params.Iptc = "\x1c\x02\x05";
    image.Params.TiffDocumentName = QStringLiteral("doc");
    image.Params.TiffImageDescription = QStringLiteral("desc");
    return image;
}

TEST(GetFormatExt, NamesEachFormatAndNothingElse)
{
    // Indexes 0 to 9 map to these extensions in order. Index 10 and index 255 both give an empty
    // string.
    const char *expected[] = {"jpg", "bmp", "png", "pdf", "tga", "tif", "gif", "psd", "pcx", "ico"};
    for (int format = 0; format < 10; ++format)
        EXPECT_EQ(GetFormatExt(quint8(format)), QLatin1String(expected[format])) << format;
    EXPECT_EQ(GetFormatExt(10), QString());
    EXPECT_EQ(GetFormatExt(255), QString());
}

TEST(ApplyColorMode, SetsTheBitmapAndTheDepthOfEachCode)
{
    // Each case starts from ARGB32 with 16 bits and 2 samples, so any row expecting those values
    // marks a code that changes nothing. Those rows are code 4 without alpha, and codes 3 and -1
    // with alpha. The same code means different things in each column: code 0 gives RGB32 with 3
    // samples without alpha, but ARGB32 with 4 samples with alpha.
    const struct {
        ColorModeColumn column;
        int code;
        QImage::Format format;
        int bits, samples;
    } cases[] = {
        {ColorModeColumn::WithoutAlpha, 0, QImage::Format_RGB32, 8, 3},
        {ColorModeColumn::WithoutAlpha, 1, QImage::Format_Indexed8, 8, 1},
        {ColorModeColumn::WithoutAlpha, 2, QImage::Format_Indexed8, 4, 1},
        {ColorModeColumn::WithoutAlpha, 3, QImage::Format_Mono, 1, 1},
        {ColorModeColumn::WithoutAlpha, 4, QImage::Format_ARGB32, 16, 2}, // no change
        {ColorModeColumn::WithAlpha, 0, QImage::Format_ARGB32, 8, 4},
        {ColorModeColumn::WithAlpha, 1, QImage::Format_RGB32, 8, 3},
        {ColorModeColumn::WithAlpha, 2, QImage::Format_Indexed8, 8, 1},
        {ColorModeColumn::WithAlpha, 3, QImage::Format_ARGB32, 16, 2}, // no change
        {ColorModeColumn::WithAlpha, -1, QImage::Format_ARGB32, 16, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << int(c.column) << " code " << c.code);
        WorkImage image;
        image.Bitmap = TestPattern(64, 32, QImage::Format_ARGB32);
        image.Params.BitsPerSample = 16;
        image.Params.SamplesPerPixel = 2;
        ApplyColorMode(image, c.code, c.column);
        EXPECT_EQ(image.Bitmap.format(), c.format);
        EXPECT_EQ(image.Params.BitsPerSample, c.bits);
        EXPECT_EQ(image.Params.SamplesPerPixel, c.samples);
        // An indexed result may use at most 2^bits colours. For example, code 2 without alpha sets
        // 4 bits, so at most 16 colours.
        if (c.format == QImage::Format_Indexed8) {
            EXPECT_LE(image.Bitmap.colorCount(), 1 << c.bits);
        }
    }
}

TEST(ApplyColorMode, PngModeZeroGivesAPictureWithoutAlphaAnOpaqueOne)
{
    WorkImage image;
    image.Bitmap = TestPattern(16, 16, QImage::Format_RGB32);
    // Converting an RGB32 picture to ARGB32 must leave every pixel with alpha 255.
    ApplyColorMode(image, 0, ColorModeColumn::WithAlpha);
    ASSERT_EQ(image.Bitmap.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(qAlpha(image.Bitmap.pixel(x, y)), 255);
}

TEST(IconEntries, FollowThePictureOrTheRecord)
{
    TIcoFormatInfo fromImage;
    fromImage.SizesFromImage = true;
    // When sizes follow the picture, a 100 x 40 picture is expected to give five 32-bit entries
    // from 64 down to 16. The sixth entry is empty.
    const IcoWriteParams entries = IconEntries(fromImage, QSize(100, 40));
    const int expected[] = {64, 48, 32, 24, 16};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entries.Sizes[i], QSize(expected[i], expected[i])) << i;
        EXPECT_EQ(entries.BitCount[i], 32) << i;
    }
    EXPECT_TRUE(entries.Sizes[5].isEmpty()) << "the entry after the last ends the table";

    TIcoFormatInfo fixed;
    fixed.SizesFromImage = false;
    fixed.Sizes = icoSize256 | icoSize16;
    fixed.AddPalettized = true;
    // With the 256 and 16 sizes and AddPalettized set, the 32-bit entries come first, then the
    // same sizes again at 8 bits. Entry 4 is empty.
    const IcoWriteParams both = IconEntries(fixed, QSize(10, 10));
    const QSize sizes[] = {QSize(256, 256), QSize(16, 16), QSize(256, 256), QSize(16, 16)};
    const int bits[] = {32, 32, 8, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(both.Sizes[i], sizes[i]) << i;
        EXPECT_EQ(both.BitCount[i], bits[i]) << i;
    }
    EXPECT_TRUE(both.Sizes[4].isEmpty());
}

TEST(PrepareFormatParameters, TiffTakesOnlyTheSettingOfItsCompression)
{
    const struct {
        int compression;
        int jpegQuality, zipLevel;
    } cases[] = {{7, 33, 6}, {9, 80, 2}, {5, 80, 6}, {0, 80, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.compression);
        TTiffFormatInfo r;
        r.Compression = c.compression;
        r.JpegQuality = 33;
        r.ZipLevel = 2;
        WorkImage image = pictureWithMetadata(QImage::Format_RGB32);
        PrepareFormatParameters(image, AsFormatRecord(r));
        EXPECT_EQ(image.Params.Tiff.Compression, c.compression);
        EXPECT_EQ(image.Params.Tiff.JpegQuality, c.jpegQuality);
        EXPECT_EQ(image.Params.Tiff.ZipCompression, c.zipLevel);
    }
}

TEST(PrepareFormatParameters, JpegMergesAlphaAndKeepsOrStripsMetadata)
{
    TJpgFormatInfo keep;
    keep.Quality = 91;
    WorkImage kept = pictureWithMetadata(QImage::Format_ARGB32);
    PrepareFormatParameters(kept, AsFormatRecord(keep));
    EXPECT_FALSE(kept.Bitmap.hasAlphaChannel());
    EXPECT_EQ(kept.Params.Jpeg.Quality, 91);
    EXPECT_TRUE(kept.Params.UpdateExifThumbnail);
    EXPECT_FALSE(kept.Params.Exif.isEmpty());
    EXPECT_FALSE(kept.Params.Iptc.isEmpty());
    // A fully transparent pixel comes out white.
    WorkImage transparent;
    // A fully transparent pixel is merged onto white, so its colour values of 10, 20 and 30 are
    // lost.
    transparent.Bitmap = QImage(1, 1, QImage::Format_ARGB32);
    transparent.Bitmap.fill(qRgba(10, 20, 30, 0));
    PrepareFormatParameters(transparent, AsFormatRecord(keep));
    EXPECT_EQ(transparent.Bitmap.pixel(0, 0), qRgb(255, 255, 255));

    // Clearing only KeepExif and KeepIptc is expected to empty XMP and both TIFF text fields too.
    TJpgFormatInfo strip;
    strip.KeepExif = false;
    strip.KeepIptc = false;
    WorkImage stripped = pictureWithMetadata(QImage::Format_RGB32);
    PrepareFormatParameters(stripped, AsFormatRecord(strip));
    EXPECT_TRUE(stripped.Params.Exif.isEmpty());
    EXPECT_TRUE(stripped.Params.Xmp.isEmpty());
    EXPECT_TRUE(stripped.Params.Iptc.isEmpty());
    EXPECT_TRUE(stripped.Params.TiffDocumentName.isEmpty());
    EXPECT_TRUE(stripped.Params.TiffImageDescription.isEmpty());
}

TEST(PrepareFormatParameters, WithoutARecordNothingChanges)
{
    WorkImage image = pictureWithMetadata(QImage::Format_ARGB32);
    const QImage before = image.Bitmap;
    // A null record must leave the bitmap unchanged and the BMP compression at its default.
    PrepareFormatParameters(image, nullptr);
    EXPECT_EQ(image.Bitmap, before);
    EXPECT_EQ(image.Params.Bmp.Compression, BmpWriteParams{}.Compression);
}

TEST(PrepareFormatParameters, GifAlwaysRestoresThePreviousFrame)
{
    TGifFormatInfo r;
    r.DelayTime = 15;
    r.Interlaced = true;
    WorkImage image = pictureWithMetadata(QImage::Format_RGB32);
    // The action is set to gifNone beforehand, so the check below shows that
    // PrepareFormatParameters overrides it.
    image.Params.Gif.Action = gifNone;
    PrepareFormatParameters(image, AsFormatRecord(r));
    EXPECT_EQ(image.Params.Gif.Action, gifRestorePrevious);
    EXPECT_EQ(image.Params.Gif.DelayTime, 15);
    EXPECT_TRUE(image.Params.Gif.Interlaced);
}

} // namespace
