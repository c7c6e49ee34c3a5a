/*
 * Tests PcxCodec by writing each supported depth, checking key header bytes, decoding with
 * ImageMagick and reading back with our own reader. It then reads corpus files, truncated or
 * contradictory headers, and headers that claim more picture than their data could hold. A
 * parameterised suite covers the write formats; the data-size bound goes through the shared
 * ExpectDataBoundCases helper.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

QByteArray writePcx(const WorkImage &image)
{
    return WriteToMemory(PcxCodec(), image);
}

IOResult readPcx(const QByteArray &data, WorkImage &image)
{
    IOContext context;
    return PcxCodec().read(data, ReadOptions{}, image, context);
}

// ImageMagick 6 reads the set bits of 1-bit PCX files as black whatever the header palette says,
// the opposite of the ZSoft convention (0 black, 1 white) we read and write: its view of a
// 1-bit file is the negative of ours. Everything else (bit order, runs, padding) must agree.
QImage asImageMagickSeesIt(const QImage &ours, int storedBits, int storedPlanes)
{
    // Only a single-plane 1-bit file is inverted. 4-plane and 8-bit files are read by ImageMagick
    // the same way we read them.
    QImage rgb = ours.convertToFormat(QImage::Format_RGB32);
    if (storedBits == 1 && storedPlanes == 1)
        rgb.invertPixels();
    return rgb;
}

QImage sixteenColors(int width, int height)
{
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 16, (i * 70) % 256));
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x / 5 + y) % 16));
    return image;
}

// bitsPerSample and compression are what the test asks the writer for. storedBits and storedPlanes
// are the header values expected in the file, such as 4-bit colour stored as four 1-bit planes.
struct WriteCase {
    const char *name;
    QImage::Format format;
    int bitsPerSample;
    int compression;
    int storedBits;
    int storedPlanes;
};

class PcxWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PcxWrite, StoresTheBitmapDepthAndImageMagickReadsItExactly)
{
    const WriteCase &c = GetParam();
    WorkImage image;
    // PCX holds no alpha: only the ARGB32 case has any, and loses it.
    image.Bitmap = c.bitsPerSample == 4                   ? sixteenColors(43, 17)
                   : c.format == QImage::Format_ARGB32 ? TestPattern(43, 17, c.format)
                                                       : TestPattern(43, 17, QImage::Format_RGB32).convertToFormat(c.format);
    image.Params.BitsPerSample = c.bitsPerSample;
    image.Params.Pcx.Compression = c.compression;
    image.Params.DpiX = 300;
    image.Params.DpiY = 200;
    const QByteArray pcx = writePcx(image);

    EXPECT_EQ(int(pcx[2]), c.compression);
    EXPECT_EQ(int(pcx[3]), c.storedBits);
    EXPECT_EQ(int(pcx[65]), c.storedPlanes);
    // Only the low byte of bytes-per-line is checked, because its parity alone decides whether the
    // value is even.
    EXPECT_EQ(quint8(pcx[66]) % 2, 0) << "bytes per line must be even";

    const IndependentImage magick = ReadWithImageMagick(pcx);
    ASSERT_TRUE(magick.ok) << magick.error.toStdString();
    const QImage expected = image.Bitmap.convertToFormat(QImage::Format_RGB32);
    // A difference of exactly 0 is required: bit order, runs and row padding must agree with
    // ImageMagick for every format.
    EXPECT_EQ(MaxChannelDifference(magick.pixels.convertToFormat(QImage::Format_RGB32),
                                   asImageMagickSeesIt(expected, c.storedBits, c.storedPlanes)),
              0);

    WorkImage back;
    const IOResult read = readPcx(pcx, back);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    // A clean file must read without a warning. Warnings are kept for damaged data.
    EXPECT_TRUE(read.warning.isEmpty());
    EXPECT_EQ(MaxChannelDifference(back.Bitmap, expected), 0);
    EXPECT_DOUBLE_EQ(back.Params.DpiX, 300);
    EXPECT_DOUBLE_EQ(back.Params.DpiY, 200);
}

INSTANTIATE_TEST_SUITE_P(Formats, PcxWrite,
                         ::testing::Values(WriteCase{"Mono", QImage::Format_Mono, 1, 1, 1, 1},
                                           WriteCase{"MonoRaw", QImage::Format_Mono, 1, 0, 1, 1},
                                           WriteCase{"Indexed4Planes", QImage::Format_Indexed8, 4, 1, 1, 4},
                                           WriteCase{"Indexed4PlanesRaw", QImage::Format_Indexed8, 4, 0, 1, 4},
                                           WriteCase{"Indexed8", QImage::Format_Indexed8, 8, 1, 8, 1},
                                           WriteCase{"Gray", QImage::Format_Grayscale8, 8, 1, 8, 1},
                                           WriteCase{"Rgb", QImage::Format_RGB32, 8, 1, 8, 3},
                                           WriteCase{"RgbRaw", QImage::Format_RGB32, 8, 0, 8, 3},
                                           WriteCase{"ArgbDropsAlpha", QImage::Format_ARGB32, 8, 1, 8, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PcxWrite, MonoWithAnInvertedTableStaysBlackOnWhite)
{
    WorkImage image;
    image.Bitmap = QImage(9, 2, QImage::Format_Mono);
    image.Bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 0 is white in this table, so the writer has to map the pixels so that the file still
    // shows black on white.
    image.Bitmap.fill(0);
    image.Bitmap.setPixel(3, 1, 1);
    const QByteArray pcx = writePcx(image);
    const IndependentImage magick = ReadWithImageMagick(pcx);
    ASSERT_TRUE(magick.ok);
    EXPECT_EQ(MaxChannelDifference(magick.pixels.convertToFormat(QImage::Format_RGB32), asImageMagickSeesIt(image.Bitmap, 1, 1)),
              0);
    WorkImage back;
    ASSERT_TRUE(readPcx(pcx, back).ok());
    // Compared as colours rather than as indices, so the round trip passes whatever index the
    // reader gives each colour.
    EXPECT_EQ(MaxChannelDifference(back.Bitmap, image.Bitmap), 0);
}

TEST(PcxRead, CorpusFilesMatchImageMagick)
{
    for (const char *file : {"pcx/exiftool/PCX.pcx", "pcx/sdl_image/sample.pcx"}) {
        SCOPED_TRACE(file);
        WorkImage image;
        const IOResult result = readPcx(ReadTestFile(CorpusPath(file)), image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.warning.isEmpty());
        const IndependentImage magick = ReadWithImageMagick(CorpusPath(file));
        ASSERT_TRUE(magick.ok);
        EXPECT_EQ(MaxChannelDifference(image.Bitmap, magick.pixels.convertToFormat(QImage::Format_RGB32)), 0);
    }
}

TEST(PcxRead, DamagedFiles)
{
    WorkImage image;
    image.Bitmap = TestPattern(40, 30, QImage::Format_RGB32);
    image.Params.Pcx.Compression = 0;
    const QByteArray pcx = writePcx(image);
    WorkImage back;
    // The 128-byte header plus ten rows of three 40-byte planes leaves exactly ten complete raw
    // rows. Those must decode exactly, with a warning for the rest.
    const IOResult cut = readPcx(pcx.left(128 + 10 * 3 * 40), back); // ten rows of raw planes
    ASSERT_TRUE(cut.ok());
    EXPECT_FALSE(cut.warning.isEmpty());
    EXPECT_EQ(MaxChannelDifference(back.Bitmap.copy(0, 0, 40, 10), image.Bitmap.copy(0, 0, 40, 10)), 0);

    EXPECT_EQ(readPcx(pcx.left(128), back).status, IOStatus::Failed) << "no pixel data";
    QByteArray huge = pcx;
    // Setting both maximum coordinates to 0xFFFF with minimums of zero claims 65536 x 65536. The
    // reader must refuse this at open instead of allocating for it.
    huge[8] = huge[9] = huge[10] = huge[11] = char(0xFF); // 65536 x 65536
    EXPECT_EQ(readPcx(huge, back).status, IOStatus::CannotOpen);
    QByteArray narrow = pcx;
    narrow[66] = 2;
    // Two bytes per line cannot hold a 40-pixel row, so the contradiction fails the read.
    narrow[67] = 0; // rows shorter than the width
    EXPECT_EQ(readPcx(narrow, back).status, IOStatus::Failed);
}

// A header may claim no more picture than its data can hold: uncompressed rows while a sixteenth
// of them are there, RLE while every two bytes stand for at most 63.
TEST(PcxRead, RefusesClaimsItsDataCannotHold)
{
    // 2048 x 4096 grey: 8 MiB of rows, over the size always allowed, so the bound decides.
    WorkImage solid;
    solid.Bitmap = QImage(2048, 4096, QImage::Format_Grayscale8);
    solid.Bitmap.fill(200);
    solid.Params.Pcx.Compression = 0;
    const QByteArray rows = writePcx(solid);
    solid.Params.Pcx.Compression = 1;
    const QByteArray rle = writePcx(solid);
    const qint64 decoded = 2048LL * 4096;
    // The fewest raw bytes the bound accepts for an 8 MiB picture: whatever exceeds the
    // always-allowed amount, divided by the allowed expansion.
    const qint64 leastRows = (decoded - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    // A two-byte run stands for at most 63 pixels, a ratio of 31.5, so 32 is the RLE expansion the
    // bound allows.
    const qint64 leastRle = (decoded - kAlwaysAllowedDecodedBytes) / 32;

    WorkImage small;
    small.Bitmap = TestPattern(4, 4, QImage::Format_RGB32);
    QByteArray huge = writePcx(small); // now 16384 x 16384 in three planes
    huge[8] = huge[10] = char(0xFF);
    // 0x3FFF as a maximum coordinate gives 16384 pixels. The 0x4000 below sets bytes per line to
    // 16384 as well, so the header agrees with itself and only the data bound can reject it.
    huge[9] = huge[11] = char(0x3F);
    huge[66] = 0;
    huge[67] = char(0x40);

    const DataBoundCase cases[] = {
        {"24 bits, 16384 x 16384 in a few runs", huge, IOStatus::CannotOpen, false},
        {"rows cut just above a sixteenth", rows.left(128 + leastRows + 2048), IOStatus::Ok, true},
        {"rows cut just below a sixteenth", rows.left(128 + leastRows - 2048), IOStatus::CannotOpen, false},
        {"one grey in RLE, the most it packs", rle, IOStatus::Ok, false},
        {"RLE cut just above its bound", rle.left(128 + leastRle + 128), IOStatus::Ok, true},
        {"RLE cut just below its bound", rle.left(128 + leastRle - 128), IOStatus::CannotOpen, false},
    };
    // Runs for the cases expected to open and checks that even a cut file gets its full declared
    // size, with the first pixel intact.
    ExpectDataBoundCases(PcxCodec(), cases, [](const QImage &picture) {
        EXPECT_EQ(picture.size(), QSize(2048, 4096));
        EXPECT_EQ(qGray(picture.pixel(0, 0)), 200);
    });
}

} // namespace
