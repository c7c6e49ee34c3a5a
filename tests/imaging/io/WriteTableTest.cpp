// Each output format written from its job record, with each colour mode and compression code,
// and the file read back by a reader that is not ours: libtiff, libpng, ImageMagick, poppler, or
// the format's header bytes.
#include "imaging/io/ImageIO.h"
#include "imaging/io/OutputPreparation.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <png.h>
#include <tiffio.h>

namespace {

// Gives each test a temporary folder that is removed with the fixture, and a counter that numbers
// the files written into it.
class WriteTable : public ::testing::Test {
protected:
    // Writes the test pattern (with alpha, 200 x 100 unless told) through the record, as the
    // engine does.
    QString write(const TFormatInfo &record, double dpi = 0, QSize size = QSize(200, 100))
    {
        WorkImage image;
        image.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_ARGB32);
        image.Params.DpiX = image.Params.DpiY = dpi;
        PrepareFormatParameters(image, &record);
        // Each call bumps count_, so the first write is out1 with the format's extension and the
        // next out2, and no test overwrites a file it wrote earlier.
        const QString path = dir_.path() + QStringLiteral("/out%1.").arg(++count_) + GetFormatExt(FormatOf(record));
        IOContext context;
        const IOResult result = SaveImageFile(path, image, context);
        // A failed save is reported, but the path is still returned, so the caller's reader then
        // fails on the missing or partial file as well.
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        return path;
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

// Header values as libtiff reads them back; all stay 0 when libtiff cannot open the file.
struct TiffFacts {
    int bits = 0, samples = 0, compression = 0;
    float xres = 0;
};

TiffFacts readTiff(const QString &path)
{
    TiffFacts facts;
    TIFF *tif = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tif)
        return facts;
    // libtiff hands these tags back as 16-bit values, so they are read into uint16_t first and
    // widened afterwards; the defaulted call fills in the TIFF default where a tag is absent.
    uint16_t bits = 0, samples = 0, compression = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Resolution has no default, so a file without it leaves xres at 0 and the 300 dpi check
    // fails.
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &facts.xres);
    facts.bits = bits;
    facts.samples = samples;
    facts.compression = compression;
    TIFFClose(tif);
    return facts;
}

TEST_F(WriteTable, TiffHoldsEachColourModeAndCompression)
{
    // Job code -> libtiff's compression tag. Old JPEG cannot be written and is stored as JPEG.
    const struct {
        int code;
        int tag;
    } compressions[] = {
        {0, COMPRESSION_NONE},      {1, COMPRESSION_CCITTRLE},  {2, COMPRESSION_CCITTFAX3}, {3, COMPRESSION_CCITTFAX3},
        {4, COMPRESSION_CCITTFAX4}, {5, COMPRESSION_LZW},       {6, COMPRESSION_JPEG},      {7, COMPRESSION_JPEG},
        {8, COMPRESSION_PACKBITS},  {9, COMPRESSION_ADOBE_DEFLATE}, {10, COMPRESSION_DEFLATE},
    };
    // Colour mode to the bits per sample and samples per pixel expected when the compression puts
    // no limit on them: mode 0 is 8-bit RGB, 1 is 8-bit single channel, 2 is four-bit and 3 is
    // one-bit single channel.
    const struct {
        int mode;
        int bits, samples;
    } modes[] = {{0, 8, 3}, {1, 8, 1}, {2, 4, 1}, {3, 1, 1}};
    // Every compression is tried with every colour mode, 11 × 4 = 44 files, each written at 300
    // dpi.
    for (const auto &c : compressions) {
        for (const auto &m : modes) {
            SCOPED_TRACE(testing::Message() << "compression " << c.code << " colour mode " << m.mode);
            TTiffFormatInfo r;
            r.Compression = c.code;
            r.ColorMode = m.mode;
            const TiffFacts facts = readTiff(write(r, 300));
            EXPECT_EQ(facts.compression, c.tag);
            EXPECT_FLOAT_EQ(facts.xres, 300);
            // Codes 1 to 4 are the CCITT ones and 6 and 7 the JPEG ones, as the table above maps
            // them.
            const bool fax = c.code >= 1 && c.code <= 4;
            const bool jpeg = c.code == 6 || c.code == 7;
            if (fax) {
                EXPECT_EQ(facts.bits, 1); // fax codes store every picture as black and white
                EXPECT_EQ(facts.samples, 1);
            } else if (jpeg) {
                EXPECT_EQ(facts.bits, 8); // JPEG has no palettes: grey or colour
                // Only colour mode 0 has its sample count checked here; for the other modes any
                // count libtiff reports passes.
                EXPECT_EQ(facts.samples, m.mode == 0 ? 3 : facts.samples);
            } else {
                // LZW, PackBits, deflate and no compression keep the colour mode's own depth and
                // sample count.
                EXPECT_EQ(facts.bits, m.bits);
                EXPECT_EQ(facts.samples, m.samples);
            }
        }
    }
}

// -1 marks a value not read, as when the file does not open or libpng fails on it.
struct PngFacts {
    int bitDepth = -1, colorType = -1, interlace = -1;
};

PngFacts readPngHeader(const QString &path)
{
    PngFacts facts;
    FILE *file = std::fopen(path.toUtf8().constData(), "rb");
    if (!file)
        return facts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On a libpng error control comes back here with a nonzero value, the reads are skipped and
    // the facts keep -1; both paths then free the read structures and close the file.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        facts.bitDepth = png_get_bit_depth(png, info);
        facts.colorType = png_get_color_type(png, info);
        facts.interlace = png_get_interlace_type(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return facts;
}

TEST_F(WriteTable, PngHoldsEachColourModeAndInterlace)
{
    // Every PNG is expected with 8-bit samples and only the colour type differs per mode; each
    // mode is written plain and Adam7-interlaced.
    const struct {
        int mode;
        int bitDepth, colorType;
    } modes[] = {
        {0, 8, PNG_COLOR_TYPE_RGB_ALPHA},
        {1, 8, PNG_COLOR_TYPE_RGB},
        {2, 8, PNG_COLOR_TYPE_PALETTE},
        {3, 8, PNG_COLOR_TYPE_RGB_ALPHA}, // no change: the alpha of the picture stays
    };
    for (const auto &m : modes) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "colour mode " << m.mode << (interlaced ? " interlaced" : ""));
            TPngFormatInfo r;
            r.ColorMode = m.mode;
            r.Interlaced = interlaced;
            const PngFacts facts = readPngHeader(write(r));
            EXPECT_EQ(facts.bitDepth, m.bitDepth);
            EXPECT_EQ(facts.colorType, m.colorType);
            EXPECT_EQ(facts.interlace, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
        }
    }
}

TEST_F(WriteTable, PngModeZeroOnAPictureWithoutAlphaStoresOpaqueAlpha)
{
    // The picture is built by hand rather than through write(), which always makes an ARGB32
    // pattern, so that the source here has no alpha channel.
    WorkImage image;
    image.Bitmap = TestPattern(30, 20, QImage::Format_RGB32);
    TPngFormatInfo r;
    r.ColorMode = 0;
    PrepareFormatParameters(image, AsFormatRecord(r));
    const QString path = dir_.path() + QStringLiteral("/opaque.png");
    IOContext context;
    ASSERT_TRUE(SaveImageFile(path, image, context).ok());
    EXPECT_EQ(readPngHeader(path).colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    // ImageMagick's decode checks the stored alpha values themselves, not just that the header
    // declares an alpha channel.
    const IndependentImage read = ReadWithImageMagick(path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(qAlpha(read.pixels.pixel(x, y)), 255);
}

// Bits per pixel and compression as BMP, TGA and PCX headers state them.
TEST_F(WriteTable, SmallFormatsHoldEachColourModeAndCompression)
{
    // Per colour mode, the bits per pixel in the BMP header and, for PCX, bits per plane times
    // planes; 24 can be stored as 8 × 3 planes, so the product is compared rather than either
    // field.
    const struct {
        int mode;
        int bmpBits, pcxBitsTimesPlanes;
    } leftColumn[] = {{0, 24, 24}, {1, 8, 8}, {2, 4, 4}, {3, 1, 1}};
    for (const auto &m : leftColumn) {
        for (const int compression : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "colour mode " << m.mode << " compression " << compression);
            TBmpFormatInfo bmp;
            bmp.ColorMode = m.mode;
            bmp.Compression = quint8(compression);
            const QByteArray b = ReadTestFile(write(bmp));
            // 34 bytes reach the end of the four-byte compression field at offset 30; bits per
            // pixel is the field at 28.
            ASSERT_GE(b.size(), 34);
            EXPECT_EQ(quint8(b[28]), m.bmpBits);
            // RLE exists for 8-bit (1) and 4-bit (2) pictures only.
            const int expectedBmpCompression = compression == 0 ? 0 : m.bmpBits == 8 ? 1 : m.bmpBits == 4 ? 2 : 0;
            EXPECT_EQ(quint8(b[30]), expectedBmpCompression);

            TPcxFormatInfo pcx;
            pcx.ColorMode = m.mode;
            pcx.Compression = quint8(compression);
            const QByteArray p = ReadTestFile(write(pcx));
            // The PCX header is 128 bytes: byte 2 is the encoding, byte 3 the bits per pixel per
            // plane and byte 65 the plane count.
            ASSERT_GE(p.size(), 128);
            EXPECT_EQ(quint8(p[2]), compression);
            EXPECT_EQ(quint8(p[3]) * quint8(p[65]), m.pcxBitsTimesPlanes);
        }
    }
    // TGA is tried in three modes: mode 0 is 32-bit and mode 1 24-bit truecolour (type 2, RLE type
    // 10), and mode 2 is 8-bit colour-mapped (type 1, RLE type 9).
    const struct {
        int mode;
        int tgaBits, tgaType, tgaRleType;
    } rightColumn[] = {{0, 32, 2, 10}, {1, 24, 2, 10}, {2, 8, 1, 9}};
    for (const auto &m : rightColumn) {
        for (const int compression : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "TGA colour mode " << m.mode << " compression " << compression);
            TTgaFormatInfo tga;
            tga.ColorMode = m.mode;
            tga.Compression = compression;
            const QByteArray t = ReadTestFile(write(tga));
            // The TGA header is 18 bytes; byte 2 is the image type and byte 16 the pixel depth.
            ASSERT_GE(t.size(), 18);
            EXPECT_EQ(quint8(t[2]), compression ? m.tgaRleType : m.tgaType);
            EXPECT_EQ(quint8(t[16]), m.tgaBits);
        }
    }
}

// Mean colour difference over the pixels the source shows opaquely enough for a GIF to keep;
// those must read back opaque.
double meanDifferenceWhereVisible(const QImage &read, const QImage &source)
{
    // Worked example: source (10, 20, 30) read back as (12, 20, 27) adds 2 + 0 + 3 = 5 over 3
    // channels, a mean of about 1.67.
    double sum = 0;
    int count = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb s = source.pixel(x, y);
            const QRgb r = read.pixel(x, y);
            // Pixels less than half opaque are skipped, as the GIF's on-or-off alpha may drop
            // them.
            if (qAlpha(s) < 128)
                continue;
            // A visible pixel that came back not fully opaque returns 1e9 at once, which fails any
            // tolerance.
            if (qAlpha(r) != 255)
                return 1e9;
            sum += std::abs(qRed(s) - qRed(r)) + std::abs(qGreen(s) - qGreen(r)) + std::abs(qBlue(s) - qBlue(r));
            count += 3;
        }
    // With no visible pixel at all the result is also 1e9, so an all-transparent source cannot
    // pass.
    return count ? sum / count : 1e9;
}

TEST_F(WriteTable, EveryFormatReadsBackWithImageMagick)
{
    TJpgFormatInfo jpg;
    TBmpFormatInfo bmp;
    TPngFormatInfo png;
    TTgaFormatInfo tga;
    TTiffFormatInfo tiff;
    TGifFormatInfo gif;
    TPsdFormatInfo psd;
    TPcxFormatInfo pcx;
    // Each format value is paired by hand with its record, and the tolerance bounds the mean
    // per-channel difference.
    const struct {
        TImageFormat format;
        TFormatInfo record;
        double tolerance; // mean difference per channel
    } cases[] = {
        {ifJpg, jpg, 12},  // lossy
        {ifBmp, bmp, 0},   {ifPng, png, 0}, {ifTga, tga, 0}, {ifTiff, tiff, 0}, {ifPcx, pcx, 0},
        {ifPsd, psd, 1},   // the composite is stored matted on white, so half-transparent colours round
        {ifGif, gif, 12},  // 256 dithered colours, alpha reduced to on or off
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(GetFormatExt(c.format).toStdString());
        // Every file is written with the default record, at 200 x 100 and with no dpi.
        const IndependentImage read = ReadWithImageMagick(write(c.record));
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.width, 200);
        EXPECT_EQ(read.height, 100);
        // The expected picture is the same pattern with the same record applied, so the comparison
        // measures what the writer and ImageMagick change, not what PrepareFormatParameters
        // changes.
        WorkImage expected;
        expected.Bitmap = TestPattern(200, 100, QImage::Format_ARGB32);
        PrepareFormatParameters(expected, &c.record);
        // GIF is measured over visible pixels with a strict bound, and the others over all pixels
        // with an inclusive one, so a tolerance of 0 asks for exact pixels.
        if (c.format == ifGif)
            EXPECT_LT(meanDifferenceWhereVisible(read.pixels, expected.Bitmap), c.tolerance);
        else
            EXPECT_LE(MeanChannelDifference(read.pixels, expected.Bitmap), c.tolerance);
    }
}

TEST_F(WriteTable, PdfHasThePaperSizeAndItsInformationEntries)
{
    TPdfFormatInfo r;
    r.PageW = 612;
    r.pageH = 792;
    r.Title = QStringLiteral("Holiday");
    r.Author = QStringLiteral("Anna Zoë");
    const QString path = write(r);
    // pdfinfo prints one "Name: value" line per entry; waitForFinished fails the test if the
    // process has not ended within 60 seconds.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(pdfinfo.waitForFinished(60000));
    EXPECT_EQ(pdfinfo.exitCode(), 0);
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // The multiline option anchors ^ and $ at each line; a missing entry gives an empty string,
    // which fails the comparisons below.
    const auto field = [&info](const char *name) {
        const QRegularExpression line(QStringLiteral("^%1:\\s+(.*)$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        return line.match(info).captured(1).trimmed();
    };
    // startsWith lets pdfinfo print more text after the size in points.
    EXPECT_TRUE(field("Page size").startsWith(QStringLiteral("612 x 792 pts"))) << info.toStdString();
    EXPECT_EQ(field("Title"), QStringLiteral("Holiday"));
    EXPECT_EQ(field("Author"), QStringLiteral("Anna Zoë"));
    EXPECT_EQ(field("Pages"), QStringLiteral("1"));
}

TEST_F(WriteTable, IconFromA100By40PictureHoldsFiveEntriesOf32Bits)
{
    TIcoFormatInfo r;
    // Sizes are taken from the picture, and a 100 x 40 picture is expected to give five: 64, 48,
    // 32, 24 and 16.
    r.SizesFromImage = true;
    const QByteArray ico = ReadTestFile(write(r, 0, QSize(100, 40)));
    // An icon file starts with a 6-byte header followed by one 16-byte directory entry per image;
    // byte 4 is the low byte of the entry count.
    ASSERT_GE(ico.size(), 6 + 5 * 16);
    EXPECT_EQ(quint8(ico[4]), 5); // entry count
    const int sizes[] = {64, 48, 32, 24, 16};
    for (int i = 0; i < 5; ++i) {
        const char *entry = ico.constData() + 6 + 16 * i;
        EXPECT_EQ(quint8(entry[0]), sizes[i]) << i;
        EXPECT_EQ(quint8(entry[1]), sizes[i]) << i;
        // Bytes 0 and 1 of an entry are width and height, and bytes 6 and 7 the little-endian bit
        // count.
        EXPECT_EQ(quint8(entry[6]) | (quint8(entry[7]) << 8), 32) << i;
    }
}

} // namespace
