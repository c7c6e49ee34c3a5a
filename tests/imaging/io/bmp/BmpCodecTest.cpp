/*
 * Tests the BMP codec in both directions. Writes go through WriteToMemory; each case checks the
 * stored header fields by offset, then decodes the bytes with ImageMagick and with BmpCodec and
 * requires exact pixels. Reads cover the bmp-suite corpus against ImageMagick's decode, salvage of
 * cut-off RLE and truncated rows with a warning, and refusal of broken headers. They also cover
 * the data bound, which stops a header from claiming more picture than its bytes can carry. The
 * small helpers read little-endian fields and build bare headers by hand for those last cases.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QDir>

namespace {

// ImageMagick's export leaves the alpha of pictures without an alpha channel undefined for some
// formats: compare colours only when our image has no alpha either.
QImage magickPixels(const IndependentImage &magick, const QImage &ours)
{
    // Converting to RGB32 sets every alpha to 255, so an undefined alpha from ImageMagick does not
    // count as a difference.
    return ours.hasAlphaChannel() ? magick.pixels : magick.pixels.convertToFormat(QImage::Format_RGB32);
}

QByteArray writeBmp(const WorkImage &image)
{
    return WriteToMemory(BmpCodec(), image);
}

IOResult readBmp(const QByteArray &data, WorkImage &image)
{
    IOContext context;
    return BmpCodec().read(data, ReadOptions{}, image, context);
}

// Little-endian fields as BMP stores them; u32At joins two 16-bit halves, low half first.
int u16At(const QByteArray &data, int at) { return quint8(data[at]) | (quint8(data[at + 1]) << 8); }
quint32 u32At(const QByteArray &data, int at) { return quint32(u16At(data, at)) | (quint32(u16At(data, at + 2)) << 16); }

// Decodes the bytes with Magick++ and returns the compression it reports, so that another reader
// confirms the RLE cases as RLE.
Magick::CompressionType magickCompression(const QByteArray &data)
{
    Magick::Image image;
    image.read(Magick::Blob(data.constData(), size_t(data.size())));
    return image.compressType();
}

// A 16-colour picture with long runs, so that RLE has something to do.
QImage sixteenColors(int width, int height)
{
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 16, (i * 70) % 256));
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x / 7 + y / 3) % 16));
    return image;
}

// One row of the write table: the picture's format, the BitsPerSample and compression asked for,
// then the bits per pixel and compression field the file must hold.
struct WriteCase {
    const char *name;
    QImage::Format format;
    int bitsPerSample;
    int compression;
    int storedBits;
    quint32 storedCompression; // BI_RGB 0, RLE8 1, RLE4 2, BI_BITFIELDS 3
};

class BmpWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(BmpWrite, StoresTheBitmapDepthAndImageMagickReadsItExactly)
{
    const WriteCase &c = GetParam();
    // The 4-bit cases get the 16-colour picture because four bits index only 16 entries; the other
    // formats without alpha get the opaque pattern converted.
    WorkImage image;
    // BMP palettes hold no alpha: only the ARGB32 case has any.
    image.Bitmap = c.bitsPerSample == 4                   ? sixteenColors(45, 19)
                   : c.format == QImage::Format_ARGB32 ? TestPattern(45, 19, c.format)
                                                       : TestPattern(45, 19, QImage::Format_RGB32).convertToFormat(c.format);
    image.Params.BitsPerSample = c.bitsPerSample;
    image.Params.Bmp.Compression = c.compression;
    image.Params.DpiX = image.Params.DpiY = 96;
    const QByteArray bmp = writeBmp(image);

    // Offset 28 is bits per pixel, 30 the compression, 2 the file size that must equal the byte
    // count, and 38 the horizontal resolution: 96 / 0.0254 = 3779.5, stored as 3780.
    EXPECT_EQ(u16At(bmp, 28), c.storedBits);
    EXPECT_EQ(u32At(bmp, 30), c.storedCompression);
    EXPECT_EQ(u32At(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(u32At(bmp, 38), 3780u); // 96 dpi in pels per metre

    const IndependentImage magick = ReadWithImageMagick(bmp);
    ASSERT_TRUE(magick.ok) << magick.error.toStdString();
    EXPECT_EQ(magick.width, 45);
    EXPECT_EQ(magick.height, 19);
    // Every case, compressed or not, must decode losslessly in ImageMagick.
    EXPECT_EQ(MaxChannelDifference(magickPixels(magick, image.Bitmap), image.Bitmap), 0);
    if (c.storedCompression == 1 || c.storedCompression == 2) {
        EXPECT_EQ(magickCompression(bmp), Magick::RLECompression);
    }

    // The codec's own reader must give back the same pixels with no warning.
    WorkImage back;
    const IOResult read = readBmp(bmp, back);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_TRUE(read.warning.isEmpty()) << read.warning.toStdString();
    EXPECT_EQ(MaxChannelDifference(back.Bitmap, image.Bitmap), 0);
    // Depths of 8 or less come back as written; 24- and 32-bit files come back as 8 bits per
    // sample.
    EXPECT_EQ(back.Params.BitsPerSample, c.storedBits <= 8 ? c.storedBits : 8);
    // 3780 pels per metre is 96.012 dpi, yet the test requires 96 itself.
    EXPECT_DOUBLE_EQ(back.Params.DpiX, 96);
}

// Each case is named by its name field; Mono and Rgb with compression 1 expect field 0, as RLE
// exists only for 8- and 4-bit data.
INSTANTIATE_TEST_SUITE_P(Formats, BmpWrite,
                         ::testing::Values(WriteCase{"Mono", QImage::Format_Mono, 1, 0, 1, 0},
                                           WriteCase{"MonoRleStaysRaw", QImage::Format_Mono, 1, 1, 1, 0},
                                           WriteCase{"Indexed8", QImage::Format_Indexed8, 8, 0, 8, 0},
                                           WriteCase{"Indexed8Rle8", QImage::Format_Indexed8, 8, 1, 8, 1},
                                           WriteCase{"Indexed4", QImage::Format_Indexed8, 4, 0, 4, 0},
                                           WriteCase{"Indexed4Rle4", QImage::Format_Indexed8, 4, 1, 4, 2},
                                           WriteCase{"Gray", QImage::Format_Grayscale8, 8, 0, 8, 0},
                                           WriteCase{"GrayRle8", QImage::Format_Grayscale8, 8, 1, 8, 1},
                                           WriteCase{"Rgb", QImage::Format_RGB32, 8, 0, 24, 0},
                                           WriteCase{"RgbRleStaysRaw", QImage::Format_RGB32, 8, 1, 24, 0},
                                           WriteCase{"Argb", QImage::Format_ARGB32, 8, 0, 32, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every file of the suite's "good" set, against ImageMagick's decode.
TEST(BmpRead, GoodSuiteFilesMatchImageMagick)
{
    // An empty or missing folder fails at once rather than passing with nothing read.
    const QString folder = CorpusPath("bmp-suite/g");
    const QStringList files = FolderEntries(folder);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        WorkImage image;
        const IOResult result = readBmp(ReadTestFile(folder + "/" + name), image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();
        const IndependentImage magick = ReadWithImageMagick(folder + "/" + name);
        ASSERT_TRUE(magick.ok);
        // 5-bit channels are widened to 8 bits with a rounding of one step either way.
        EXPECT_LE(MaxChannelDifference(image.Bitmap, magickPixels(magick, image.Bitmap)), name.startsWith("rgb16") ? 1 : 0);
        // The reader records the width it found, which must match ImageMagick's.
        EXPECT_EQ(image.Params.OriginalWidth, magick.width);
    }
}

TEST(BmpRead, UnusualButValidLayouts)
{
    const struct {
        const char *file;
        QSize size;
    } cases[] = {
        {"bmp-suite/x/ba-bm.bmp", {127, 64}},           // OS/2 bitmap array: the first bitmap
        {"bmp-suite/q/pal8os2v2-16.bmp", {127, 64}},    // OS/2 2.x header of 16 bytes
        {"bmp-suite/q/rgb24png.bmp", {127, 64}},        // an embedded PNG stream
        {"bmp-suite/q/rgba32abf.bmp", {127, 64}},       // BI_ALPHABITFIELDS
        {"bmp-suite/q/rgb32-111110.bmp", {127, 64}},    // 11-bit channels
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        WorkImage image;
        const IOResult result = readBmp(ReadTestFile(CorpusPath(c.file)), image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(image.Bitmap.size(), c.size);
        const IndependentImage magick = ReadWithImageMagick(CorpusPath(c.file));
        if (magick.ok) { // ImageMagick does not read every one of them
            // These layouts allow a difference of one; where ImageMagick cannot read a file, only
            // the size is checked.
            EXPECT_LE(MaxChannelDifference(image.Bitmap, magickPixels(magick, image.Bitmap)), 1);
        }
    }
}

TEST(BmpRead, CutOffRleIsSalvagedWithAWarning)
{
    // Both RLE files end before their pixel data is complete; the read must succeed, warn, and
    // keep the full 127 x 64 size.
    for (const char *file : {"bmp-suite/q/pal8rlecut.bmp", "bmp-suite/q/pal4rlecut.bmp"}) {
        SCOPED_TRACE(file);
        WorkImage image;
        const IOResult result = readBmp(ReadTestFile(CorpusPath(file)), image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_FALSE(result.warning.isEmpty());
        EXPECT_EQ(image.Bitmap.size(), QSize(127, 64));
    }
}

TEST(BmpRead, TruncatedPixelsKeepTheRowsThatArrived)
{
    WorkImage image;
    image.Bitmap = TestPattern(16, 10, QImage::Format_RGB32);
    const QByteArray bmp = writeBmp(image);
    WorkImage back;
    // The writer stores RGB32 as 24-bit rows of 16 × 3 = 48 bytes, already a multiple of four and
    // so unpadded; dropping 192 bytes removes the last four rows stored, which in bottom-up order
    // are the top four of the picture.
    const IOResult result = readBmp(bmp.left(bmp.size() - 16 * 3 * 4), back); // the top four rows lost
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.warning.isEmpty());
    // Rows 4 to 9 arrived and must match exactly; rows 0 to 3 are not checked.
    EXPECT_EQ(MaxChannelDifference(back.Bitmap.copy(0, 4, 16, 6), image.Bitmap.copy(0, 4, 16, 6)), 0);
}

TEST(BmpRead, RefusesBadHeaders)
{
    WorkImage image;
    // A 4 x 4 indexed picture gives a small valid file to patch.
    image.Bitmap = TestPattern(4, 4, QImage::Format_Indexed8);
    const QByteArray good = writeBmp(image);
    // Returns a copy of the good file with a little-endian 32-bit value written at the given
    // offset.
    auto withU32 = [&](int at, quint32 value) {
        QByteArray bad = good;
        for (int i = 0; i < 4; ++i)
            bad[at + i] = char((value >> (8 * i)) & 0xFF);
        return bad;
    };
    // Offsets patched: 18 and 22 are width and height (the huge case sets both to 100000 by
    // splicing the width bytes from a second patched copy), 14 the header size, 10 the pixel
    // offset and 28 the bit count; a 30-byte file ends inside the header.
    const struct {
        const char *name;
        QByteArray data;
        IOStatus status;
    } cases[] = {
        {"huge", withU32(22, 100000).replace(18, 4, withU32(18, 100000).mid(18, 4)), IOStatus::CannotOpen},
        {"header size", withU32(14, 99), IOStatus::CannotOpen},
        {"pixels past the end", withU32(10, 1u << 30), IOStatus::Failed},
        {"header cut off", good.left(30), IOStatus::CannotOpen},
        {"bit count", withU32(28, 7), IOStatus::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage out;
        // Header faults are expected as CannotOpen, and the bad pixel offset and bit count as
        // Failed.
        EXPECT_EQ(readBmp(c.data, out).status, c.status);
    }
}

// A solid 2048 x 4096 picture of 8-bit indices: 8 MiB of rows, over the size always allowed, so
// that the data bound decides.
WorkImage solidIndexed(int compression)
{
    // 2048 × 4096 one-byte indices make 8,388,608 bytes; all pixels are index 1, so every pixel is
    // (200, 30, 60) and RLE8 packs the whole picture in its longest runs.
    WorkImage image;
    image.Bitmap = QImage(2048, 4096, QImage::Format_Indexed8);
    image.Bitmap.setColorTable({qRgb(0, 0, 0), qRgb(200, 30, 60)});
    image.Bitmap.fill(1);
    image.Params.BitsPerSample = 8;
    image.Params.Bmp.Compression = compression;
    return image;
}

// A bare header claiming width x height at bits per pixel (with two colours below 16 bits),
// followed by the given pixel data.
QByteArray claimingBmp(int width, int height, int bits, quint32 compression, const QByteArray &pixels)
{
    // Two palette entries for depths up to 8 and none above; the header is 54 bytes plus 4 per
    // entry, so at 24 bits 100 pixel bytes make the 154-byte file of the first case.
    const int colors = bits <= 8 ? 2 : 0;
    QByteArray bmp(54 + 4 * colors, '\0');
    auto put = [&bmp](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Offset 2 holds the total size, 10 the start of pixel data right after header and palette, 14
    // the 40-byte info header size, 26 one plane and 46 the palette count; the palette entries
    // stay zero.
    put(2, quint32(bmp.size() + pixels.size()), 4);
    put(10, quint32(bmp.size()), 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, quint32(bits), 2);
    put(30, compression, 4);
    put(46, quint32(colors), 4);
    return bmp + pixels;
}

// A header may claim no more picture than its data can hold: uncompressed rows while a sixteenth
// of them are there, RLE while every two bytes stand for at most 255 pixels.
TEST(BmpRead, RefusesClaimsItsDataCannotHold)
{
    const QByteArray rows = writeBmp(solidIndexed(0));
    const QByteArray rle = writeBmp(solidIndexed(1));
    // start is the pixel data offset, the same in both files, so one bound formula serves both.
    const qint64 start = u32At(rows, 10);
    ASSERT_EQ(u32At(rle, 10), start);
    const qint64 decoded = 2048LL * 4096;
    // Above the always-allowed size, uncompressed data must hold at least 1/kUncompressedExpansion
    // of the excess; leastRows is that byte count, and the cuts sit one 2048-byte row either side
    // of it.
    const qint64 leastRows = (decoded - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    // RLE8 packs at most 255 pixels per two bytes, about 128 per byte, hence the divisor; the cuts
    // sit 64 bytes either side of the bound.
    const qint64 leastRle = (decoded - kAlwaysAllowedDecodedBytes) / 128;
    // The two claimingBmp headers ask for 16384 × 16384 with almost no data and must not open; the
    // last field is set only for the two files cut above their bound.
    const DataBoundCase cases[] = {
        {"24 bits, 16384 x 16384 in 154 bytes", claimingBmp(16384, 16384, 24, 0, QByteArray(100, '\0')), IOStatus::CannotOpen, false},
        {"RLE8, 16384 x 16384 in an end-of-bitmap code", claimingBmp(16384, 16384, 8, 1, QByteArray("\0\1", 2)),
         IOStatus::CannotOpen, false},
        {"rows cut just above a sixteenth", rows.left(start + leastRows + 2048), IOStatus::Ok, true},
        {"rows cut just below a sixteenth", rows.left(start + leastRows - 2048), IOStatus::CannotOpen, false},
        {"one colour in RLE8, the most it packs", rle, IOStatus::Ok, false},
        {"RLE8 cut just above its bound", rle.left(start + leastRle + 64), IOStatus::Ok, true},
        {"RLE8 cut just below its bound", rle.left(start + leastRle - 64), IOStatus::CannotOpen, false},
    };
    // Every file that opens must keep the full size; BMP rows run bottom-up, so the bottom row is
    // stored first and is present in each cut file, which makes pixel (0, 4095) a decoded one.
    ExpectDataBoundCases(BmpCodec(), cases, [](const QImage &picture) {
        EXPECT_EQ(picture.size(), QSize(2048, 4096));
        EXPECT_EQ(picture.pixel(0, 4095), qRgb(200, 30, 60)) << "the bottom row comes first";
    });
}

} // namespace
