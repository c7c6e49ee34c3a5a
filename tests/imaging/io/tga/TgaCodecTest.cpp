#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// ImageMagick's export leaves the alpha of pictures without an alpha channel undefined for some
// formats: compare colours only when our image has no alpha either.
QImage magickPixels(const IndependentImage &magick, const QImage &ours)
{
    return ours.hasAlphaChannel() ? magick.pixels : magick.pixels.convertToFormat(QImage::Format_RGB32);
}

QByteArray writeTga(const WorkImage &image)
{
    return WriteToMemory(TgaCodec(), image);
}

IOResult readTga(const QByteArray &data, WorkImage &image)
{
    IOContext context;
    return TgaCodec().read(data, ReadOptions{}, image, context);
}

// An 18-byte header for a width x height picture of the given type, depth and descriptor.
QByteArray header(int type, int width, int height, int depth, int descriptor, int mapLength = 0, int mapBits = 0)
{
    QByteArray h(18, '\0');
    h[1] = char(mapLength ? 1 : 0);
    h[2] = char(type);
    h[5] = char(mapLength & 0xFF);
    h[6] = char(mapLength >> 8);
    h[7] = char(mapBits);
    h[12] = char(width & 0xFF);
    h[13] = char(width >> 8);
    h[14] = char(height & 0xFF);
    h[15] = char(height >> 8);
    h[16] = char(depth);
    h[17] = char(descriptor);
    return h;
}

struct WriteCase {
    const char *name;
    QImage::Format format;
    bool compressed;
    int storedType;
    int storedDepth;
};

class TgaWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TgaWrite, StoresTheBitmapDepthAndImageMagickReadsItExactly)
{
    const WriteCase &c = GetParam();
    WorkImage image;
    image.Bitmap = TestPattern(41, 23, c.format);
    image.Params.Tga.Compressed = c.compressed;
    const QByteArray tga = writeTga(image);

    EXPECT_EQ(int(tga[2]), c.storedType);
    EXPECT_EQ(int(tga[16]), c.storedDepth);
    EXPECT_EQ(int(tga[17]) & 0x30, 0x20); // top-left origin
    EXPECT_TRUE(tga.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)));

    // TGA has no signature: ImageMagick needs the extension to know it.
    QTemporaryDir folder;
    WriteTestFile(folder.filePath("out.tga"), tga);
    const IndependentImage magick = ReadWithImageMagick(folder.filePath("out.tga"));
    ASSERT_TRUE(magick.ok) << magick.error.toStdString();
    EXPECT_EQ(MaxChannelDifference(magickPixels(magick, image.Bitmap), image.Bitmap), 0);

    WorkImage back;
    const IOResult read = readTga(tga, back);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_TRUE(read.warning.isEmpty());
    EXPECT_EQ(MaxChannelDifference(back.Bitmap, image.Bitmap), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, TgaWrite,
                         ::testing::Values(WriteCase{"Mono", QImage::Format_Mono, false, 1, 8},
                                           WriteCase{"MonoRle", QImage::Format_Mono, true, 9, 8},
                                           WriteCase{"Indexed8", QImage::Format_Indexed8, false, 1, 8},
                                           WriteCase{"Indexed8Rle", QImage::Format_Indexed8, true, 9, 8},
                                           WriteCase{"Gray", QImage::Format_Grayscale8, false, 3, 8},
                                           WriteCase{"GrayRle", QImage::Format_Grayscale8, true, 11, 8},
                                           WriteCase{"Rgb", QImage::Format_RGB32, false, 2, 24},
                                           WriteCase{"RgbRle", QImage::Format_RGB32, true, 10, 24},
                                           WriteCase{"Argb", QImage::Format_ARGB32, false, 2, 32},
                                           WriteCase{"ArgbRle", QImage::Format_ARGB32, true, 10, 32}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TgaRead, CorpusFilesMatchImageMagick)
{
    for (const QString &folder : {CorpusPath("tga/tinytga"), CorpusPath("tga/wuffs"), CorpusPath("tga/sdl_image")}) {
        for (const QString &name : FolderEntries(folder)) {
            SCOPED_TRACE(name.toStdString());
            WorkImage image;
            const IOResult result = readTga(ReadTestFile(folder + "/" + name), image);
            ASSERT_TRUE(result.ok()) << result.message.toStdString();
            EXPECT_TRUE(result.warning.isEmpty());
            const IndependentImage magick = ReadWithImageMagick(folder + "/" + name);
            ASSERT_TRUE(magick.ok);
            // ImageMagick 6 records a bottom-left origin as the orientation and leaves the rows
            // as stored; we turn them upright.
            const bool bottomUp = (ReadTestFile(folder + "/" + name)[17] & 0x20) == 0;
            const QImage expected = magickPixels(magick, image.Bitmap).mirrored(false, bottomUp);
            // 5-bit channels are widened to 8 bits with a rounding of one step either way.
            EXPECT_LE(MaxChannelDifference(image.Bitmap, expected), name.contains("16bpp") ? 1 : 0);
        }
    }
}

// A 2 x 2 picture stored as 1, 2, 3, 4 in file order lands according to the origin bits.
TEST(TgaRead, OriginBitsPlaceTheRows)
{
    const struct {
        const char *name;
        int descriptor;
        int topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"bottom-left", 0x00, 3, 4, 1, 2},
        {"top-left", 0x20, 1, 2, 3, 4},
        {"bottom-right", 0x10, 4, 3, 2, 1},
        {"top-right", 0x30, 2, 1, 4, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        ASSERT_TRUE(readTga(header(3, 2, 2, 8, c.descriptor) + QByteArray("\x01\x02\x03\x04", 4), image).ok());
        ASSERT_EQ(image.Bitmap.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(qRed(image.Bitmap.pixel(0, 0)), c.topLeft);
        EXPECT_EQ(qRed(image.Bitmap.pixel(1, 0)), c.topRight);
        EXPECT_EQ(qRed(image.Bitmap.pixel(0, 1)), c.bottomLeft);
        EXPECT_EQ(qRed(image.Bitmap.pixel(1, 1)), c.bottomRight);
    }
}

TEST(TgaRead, RlePacketsMayCrossRowsAndColourMapsHaveAFirstEntry)
{
    // 3 x 2 colour-mapped RLE: the map starts at index 5; one run of 4 and a raw packet of 2.
    QByteArray tga = header(9, 3, 2, 8, 0x20, 2, 24);
    tga[3] = 5; // first entry index
    tga += QByteArray("\x00\x00\xFF" "\x00\xFF\x00", 6); // red (5), green (6)
    tga += QByteArray("\x83\x05" "\x01\x06\x05", 5);
    WorkImage image;
    const IOResult result = readTga(tga, image);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    EXPECT_EQ(image.Bitmap.pixel(0, 0), red);
    EXPECT_EQ(image.Bitmap.pixel(2, 0), red);
    EXPECT_EQ(image.Bitmap.pixel(0, 1), red);
    EXPECT_EQ(image.Bitmap.pixel(1, 1), green);
    EXPECT_EQ(image.Bitmap.pixel(2, 1), red);
}

TEST(TgaRead, SixteenBitAlphaFollowsTheAttributeBits)
{
    const QByteArray pixels("\x00\x7C\x1F\x80", 4); // opaque-less red, then blue with the top bit set
    for (int attributes : {0, 1}) {
        SCOPED_TRACE(attributes);
        WorkImage image;
        ASSERT_TRUE(readTga(header(2, 2, 1, 16, 0x20 | attributes) + pixels, image).ok());
        EXPECT_EQ(image.Bitmap.pixel(0, 0), attributes ? qRgba(255, 0, 0, 0) : qRgb(255, 0, 0));
        EXPECT_EQ(image.Bitmap.pixel(1, 0), qRgb(0, 0, 255));
    }
}

TEST(TgaRead, DamagedFiles)
{
    WorkImage image;
    const IOResult truncated =
        readTga(ReadTestFile(CorpusPath("malformed/tga/tinytga-error_truncated_image_data.tga")), image);
    EXPECT_TRUE(truncated.ok());
    EXPECT_FALSE(truncated.warning.isEmpty());
    for (const char *file : {"malformed/tga/tinytga-error_color_map.tga", "malformed/tga/tinytga-error_no_image_data.tga"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(readTga(ReadTestFile(CorpusPath(file)), image).status, IOStatus::Failed);
    }
    // The largest size a header can claim is refused before anything is allocated.
    EXPECT_EQ(readTga(header(2, 65535, 65535, 24, 0) + QByteArray(12, '\0'), image).status, IOStatus::CannotOpen);
}

// A header may claim no more picture than its data can hold: raw pixels while a sixteenth of them
// are there, RLE while a count byte and a pixel stand for at most 128 pixels.
TEST(TgaRead, RefusesClaimsItsDataCannotHold)
{
    // 2048 x 4096 grey: 8 MiB of pixels, over the size always allowed, so the bound decides.
    WorkImage solid;
    solid.Bitmap = QImage(2048, 4096, QImage::Format_Grayscale8);
    solid.Bitmap.fill(200);
    solid.Params.Tga.Compressed = false;
    const QByteArray raw = writeTga(solid);
    solid.Params.Tga.Compressed = true;
    const QByteArray rle = writeTga(solid);
    const qint64 decoded = 2048LL * 4096;
    const qint64 leastRaw = (decoded - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    const qint64 leastRle = (decoded - kAlwaysAllowedDecodedBytes) / 64;
    const QByteArray runs = QByteArray(8, '\xFF'); // runs of 128 pixels of 24 bits: 0xFF, then a pixel

    const DataBoundCase cases[] = {
        {"24 bits, 16384 x 16384 in 118 bytes", header(2, 16384, 16384, 24, 0x20) + QByteArray(100, '\0'),
         IOStatus::CannotOpen, false},
        {"RLE of 24 bits, 16384 x 16384 in two runs", header(10, 16384, 16384, 24, 0x20) + runs, IOStatus::CannotOpen, false},
        {"pixels cut just above a sixteenth", raw.left(18 + leastRaw + 2048), IOStatus::Ok, true},
        {"pixels cut just below a sixteenth", raw.left(18 + leastRaw - 2048), IOStatus::CannotOpen, false},
        {"one grey in RLE, the most it packs", rle, IOStatus::Ok, false},
        {"RLE cut just above its bound", rle.left(18 + leastRle + 64), IOStatus::Ok, true},
        {"RLE cut just below its bound", rle.left(18 + leastRle - 64), IOStatus::CannotOpen, false},
    };
    ExpectDataBoundCases(TgaCodec(), cases, [](const QImage &picture) {
        EXPECT_EQ(picture.size(), QSize(2048, 4096));
        EXPECT_EQ(qGray(picture.pixel(0, 0)), 200);
    });
}

} // namespace
