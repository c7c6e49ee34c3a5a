// What the TIFF writer stores, checked with libtiff's own reader and with ImageMagick.
#include "TiffTestSupport.h"

#include "imaging/io/Codecs.h"
#include "imaging/proc/ColorReduction.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each case pairs the bitmap format sent to the writer with the colour count and depth that go
// with it.
struct BitmapCase {
    const char *name;
    QImage::Format format;
    int colours;       // for palettes: how many colours the picture is reduced to
    int bitsPerSample; // Params.BitsPerSample given to the writer
};

// The six cases cover 1-bit, 4-bit and 8-bit palettes, grey, RGB and ARGB.
const BitmapCase kBitmaps[] = {
    {"Mono", QImage::Format_Mono, 2, 1},
    {"Palette16", QImage::Format_Indexed8, 16, 4},
    {"Palette256", QImage::Format_Indexed8, 256, 8},
    {"Gray", QImage::Format_Grayscale8, 0, 8},
    {"Rgb", QImage::Format_RGB32, 0, 8},
    {"Argb", QImage::Format_ARGB32, 0, 8},
};

// Width 37 is not a multiple of 8 or 2, so 1-bit and 4-bit rows end in the middle of a byte.
QImage bitmapFor(const BitmapCase &bitmap)
{
    const QImage pattern = TestPattern(37, 29, QImage::Format_ARGB32);
    // Every case with a nonzero colour count goes through ConvertToPalette, Mono included; the
    // format is only used for the grey, RGB and ARGB cases.
    if (bitmap.colours)
        return ConvertToPalette(pattern, bitmap.colours);
    return pattern.convertToFormat(bitmap.format);
}

struct WriteCase {
    BitmapCase bitmap;
    int code;
};

// This lets gtest print a case readably in failure messages.
void PrintTo(const WriteCase &c, std::ostream *out)
{
    *out << c.bitmap.name << " with code " << c.code;
}

// Produces names such as "Palette16_Code5", which keep to letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<WriteCase> &info)
{
    return std::string(info.param.bitmap.name) + "_Code" + std::to_string(info.param.code);
}

// Every bitmap is paired with every code from tiffNone to tiffDeflate inclusive.
std::vector<WriteCase> allCases()
{
    std::vector<WriteCase> cases;
    for (const BitmapCase &bitmap : kBitmaps)
        for (int code = tiffNone; code <= tiffDeflate; ++code)
            cases.push_back({bitmap, code});
    return cases;
}

class TiffWriteTable : public testing::TestWithParam<WriteCase> {};

// The table is indexed by the codec's code. Both G3 codes map to CCITTFAX3, told apart later by
// Group3Options; both JPEG codes map to COMPRESSION_JPEG; and the two deflate codes map to the
// Adobe and the older deflate tags.
uint16_t expectedCompression(int code)
{
    const uint16_t codes[] = {COMPRESSION_NONE, COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX3,
                              COMPRESSION_CCITTFAX4, COMPRESSION_LZW, COMPRESSION_JPEG, COMPRESSION_JPEG,
                              COMPRESSION_PACKBITS, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_DEFLATE};
    return codes[code];
}

TEST_P(TiffWriteTable, StoresTheAskedCodingAndDepthAndReadsBackWithImageMagick)
{
    const WriteCase &param = GetParam();
    WorkImage image;
    image.Bitmap = bitmapFor(param.bitmap);
    image.Params.BitsPerSample = param.bitmap.bitsPerSample;
    image.Params.Tiff.Compression = param.code;
    image.Params.DpiX = 300;
    image.Params.DpiY = 150;
    image.Params.Tiff.JpegQuality = 95;
    const QByteArray bytes = WriteTiff(image);
    QTemporaryDir folder;
    const QString path = folder.filePath("out.tif");
    WriteTestFile(path, bytes);

    const bool fax = param.code >= tiffCcittRle && param.code <= tiffG4;
    const bool jpeg = param.code == tiffOldJpeg || param.code == tiffJpeg;
    const QImage::Format format = param.bitmap.format;
    // The depth each bitmap must be stored with under this coding.
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    // Fax codes always store 1 bit as MINISWHITE, whatever the source. A Mono picture under any
    // other code except JPEG stays 1-bit MINISBLACK.
    if (fax || (format == QImage::Format_Mono && !jpeg)) {
        bits = 1;
        photometric = fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    } else if (jpeg) {
        // Under JPEG, Mono and grey become 8-bit single-sample grey, and every other source
        // becomes 3-sample YCbCr, dropping any alpha.
        const bool grey = format == QImage::Format_Mono || format == QImage::Format_Grayscale8;
        samples = grey ? 1 : 3;
        photometric = grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR;
    } else if (format == QImage::Format_Indexed8) {
        bits = uint16_t(param.bitmap.bitsPerSample);
        photometric = PHOTOMETRIC_PALETTE;
    } else if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) {
        samples = format == QImage::Format_ARGB32 ? 4 : 3;
        photometric = PHOTOMETRIC_RGB;
    }

    {
        TiffFile tiff = OpenWithLibtiff(path);
        ASSERT_TRUE(tiff);
        uint16_t compression = 0, bitsStored = 0, samplesStored = 0, photometricStored = 0, predictor = PREDICTOR_NONE;
        TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bitsStored);
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesStored);
        TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometricStored);
        if (compression == COMPRESSION_LZW) // only the predicting codecs know the tag
            TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PREDICTOR, &predictor);
        EXPECT_EQ(compression, expectedCompression(param.code));
        EXPECT_EQ(bitsStored, bits);
        EXPECT_EQ(samplesStored, samples);
        EXPECT_EQ(photometricStored, photometric);
        // The predictor is expected only for LZW on 8-bit pictures that are not palettes. For
        // example, Rgb under LZW expects HORIZONTAL, while Palette256 under LZW expects NONE.
        const bool continuousTone = bits == 8 && photometric != PHOTOMETRIC_PALETTE;
        EXPECT_EQ(predictor, param.code == tiffLzw && continuousTone ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
        // For the G3 codes, only tiffG3TwoD may set the 2D encoding bit.
        if (param.code == tiffG3TwoD || param.code == tiffG3OneD) {
            uint32_t options = 0;
            TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_GROUP3OPTIONS, &options);
            EXPECT_EQ(options & GROUP3OPT_2DENCODING, param.code == tiffG3TwoD ? GROUP3OPT_2DENCODING : 0u);
        }
        // libtiff returns the resolution tags as float.
        float xResolution = 0, yResolution = 0;
        uint16_t unit = 0;
        TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xResolution);
        TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &yResolution);
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        EXPECT_FLOAT_EQ(xResolution, 300);
        EXPECT_FLOAT_EQ(yResolution, 150);
        // The writer must store the DPI values as given, with the unit set to inches.
        EXPECT_EQ(unit, RESUNIT_INCH);
    }

    // The file is also decoded by ImageMagick, independently of our reader.
    const IndependentImage independent = ReadWithImageMagick(path);
    ASSERT_TRUE(independent.ok) << independent.error.toStdString();
    // The picture the file must show: the bitmap itself, or its two-colour form for fax codes.
    QImage expected = fax ? ConvertToPalette(image.Bitmap, 2) : image.Bitmap;
    // JPEG holds no alpha, and its chroma subsampling blurs the pattern's dithered and hard
    // edges; this bound still fails garbage or inverted pictures (JpegPicturesAreClose checks
    // the colours themselves on a smooth picture).
    expected = expected.convertToFormat(jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (jpeg) {
        EXPECT_LT(MeanChannelDifference(independent.pixels, expected), 16.0);
    } else {
        // Every non-JPEG coding is lossless, so the pixels must match exactly.
        EXPECT_EQ(MaxChannelDifference(independent.pixels, expected), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FormatsAndCodes, TiffWriteTable, testing::ValuesIn(allCases()), caseName);

TEST(TiffWrite, JpegPicturesAreClose)
{
    // Each channel stays in range: red runs 0 to 252, green 0 to 235, and blue falls from 200 to
    // 74.
    QImage smooth(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < smooth.height(); ++y)
        for (int x = 0; x < smooth.width(); ++x)
            smooth.setPixel(x, y, qRgb(x * 4, y * 5, 200 - x * 2));
    for (const QImage &bitmap : {smooth, smooth.convertToFormat(QImage::Format_Grayscale8)}) {
        SCOPED_TRACE(bitmap.format());
        WorkImage image;
        image.Bitmap = bitmap;
        image.Params.Tiff.Compression = tiffJpeg;
        image.Params.Tiff.JpegQuality = 95;
        const IndependentImage independent = ReadWithImageMagick(WriteTiff(image));
        ASSERT_TRUE(independent.ok) << independent.error.toStdString();
        // On a smooth picture the bound is far tighter than the 16 used in the table test.
        EXPECT_LT(MeanChannelDifference(independent.pixels, bitmap.convertToFormat(QImage::Format_ARGB32)), 1.5);
    }
}

TEST(TiffWrite, JpegQualityChangesTheSize)
{
    WorkImage image;
    image.Bitmap = TestPattern(120, 90, QImage::Format_RGB32);
    image.Params.Tiff.Compression = tiffJpeg;
    image.Params.Tiff.JpegQuality = 15;
    const qsizetype low = WriteTiff(image).size();
    image.Params.Tiff.JpegQuality = 95;
    const qsizetype high = WriteTiff(image).size();
    // The quality-95 file must be more than half again as large as the quality-15 one. For
    // example, a low of 10000 bytes requires a high above 15000.
    EXPECT_LT(low * 3 / 2, high);
}

TEST(TiffWrite, ZipLevelIsUsed)
{
    WorkImage image;
    image.Bitmap = TestPattern(200, 150, QImage::Format_RGB32);
    image.Params.Tiff.Compression = tiffZip;
    image.Params.Tiff.ZipCompression = 1;
    const qsizetype fast = WriteTiff(image).size();
    image.Params.Tiff.ZipCompression = 9;
    const qsizetype best = WriteTiff(image).size();
    // Level 9 must produce a strictly smaller file than level 1 for the same picture.
    EXPECT_LT(best, fast);
}

TEST(TiffWrite, WithoutDpiStoresNoResolution)
{
    WorkImage image;
    image.Bitmap = TestPattern(8, 8, QImage::Format_RGB32);
    QTemporaryDir folder;
    WriteTestFile(folder.filePath("a.tif"), WriteTiff(image));
    TiffFile tiff = OpenWithLibtiff(folder.filePath("a.tif"));
    ASSERT_TRUE(tiff);
    float resolution = 0;
    // With Params left at their defaults, the file must hold no XResolution tag, so TIFFGetField
    // returns 0.
    EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &resolution));
}

} // namespace
