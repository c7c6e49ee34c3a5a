// The pages of a TIFF read in turn through one frame reader, which keeps its libtiff handle on
// the page it read last; and pages whose stored data could never fill what they claim.
#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <vector>

namespace {

struct PageSpec {
    const char *what;
    uint32_t width, height;
    uint16_t bits, samples, photometric, compression;
};

// Pages of every size, depth and coding the reader takes different paths for.
constexpr PageSpec kPages[] = {
    {"bilevel", 33, 20, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE},
    {"grey LZW", 17, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW},
    {"RGB deflate", 25, 25, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE},
    {"palette PackBits", 10, 12, 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS},
    {"RGBA 16-bit", 9, 7, 16, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE},
    {"grey 16-bit", 64, 3, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW},
};

// A multi-page TIFF written by libtiff, each page filled with a pattern of its own.
QByteArray writePages(const QString &path)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    EXPECT_NE(tiff, nullptr);
    for (std::size_t p = 0; p < std::size(kPages); ++p) {
        const PageSpec &page = kPages[p];
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4u);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        if (page.samples == 4) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        std::vector<uint16_t> map(std::size_t(1) << page.bits);
        if (page.photometric == PHOTOMETRIC_PALETTE) {
            for (std::size_t i = 0; i < map.size(); ++i)
                map[i] = uint16_t(i * 4000);
            TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        std::vector<uint8_t> row(std::size_t(TIFFScanlineSize(tiff)));
        for (uint32_t y = 0; y < page.height; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(i * 29 + y * 13 + p * 71);
            EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
        }
        EXPECT_TRUE(TIFFWriteDirectory(tiff));
    }
    TIFFClose(tiff);
    return ReadTestFile(path);
}

QByteArray u16(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

QByteArray u32(quint32 v)
{
    return u16(quint16(v & 0xFFFF)) + u16(quint16(v >> 16));
}

// One 8-bit grey page of width x height pixels in a single strip whose data is only `stored`
// bytes, a few hundred bytes in all.
QByteArray claimingPage(quint32 width, quint32 height, quint16 compression, int stored)
{
    const quint32 entries[][3] = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, compression}, {262, 3, 1},
        {273, 4, 0},     {277, 3, 1},      {278, 4, height}, {279, 4, quint32(stored)},
    };
    const int count = int(std::size(entries));
    const quint32 dataOffset = 8 + 2 + quint32(count) * 12 + 4;
    QByteArray tiff = QByteArray("II*\0", 4) + u32(8) + u16(quint16(count));
    for (const auto &entry : entries)
        tiff += u16(quint16(entry[0])) + u16(quint16(entry[1])) + u32(1) + u32(entry[0] == 273 ? dataOffset : entry[2]);
    return tiff + u32(0) + QByteArray(stored, '\0');
}

} // namespace

TEST(TiffPageReader, PagesInAnyOrderAreThePagesReadAlone)
{
    QTemporaryDir folder;
    const QByteArray data = writePages(folder.filePath("pages.tif"));
    const std::unique_ptr<FrameReader> reader = TiffCodec().openFrames(data);
    int count = 0;
    ASSERT_TRUE(reader->count(count).ok());
    ASSERT_EQ(count, int(std::size(kPages)));
    for (const int page : {0, 1, 2, 3, 4, 5, 4, 1, 1, 3, 0, 5}) {
        SCOPED_TRACE(page);
        IOContext context;
        const ImageRead got = ReadImageThrough(*reader, page, context);
        ASSERT_TRUE(got.result.ok()) << got.result.message.toStdString();
        // The size and depth the page was written with, and the pixels a read of it alone gives.
        EXPECT_EQ(got.image.Bitmap.size(), QSize(int(kPages[page].width), int(kPages[page].height)));
        EXPECT_EQ(got.image.Params.BitsPerSample, kPages[page].bits);
        EXPECT_EQ(got.image.Params.ImageCount, count);
        const ImageRead alone = ReadImageAlone(TiffCodec(), data, page);
        EXPECT_EQ(got.image.Bitmap, alone.image.Bitmap);
        EXPECT_EQ(got.result.warning, alone.result.warning);
    }
    IOContext context;
    EXPECT_EQ(ReadImageThrough(*reader, count, context).result.status, IOStatus::CannotOpen);
}

TEST(TiffPageReader, PageStoppedHalfWayReadsWholeAfterwards)
{
    QTemporaryDir folder;
    const QByteArray data = writePages(folder.filePath("pages.tif"));
    const std::unique_ptr<FrameReader> reader = TiffCodec().openFrames(data);
    IOContext context;
    ASSERT_TRUE(ReadImageThrough(*reader, 0, context).result.ok());
    IOContext stopping([&stopping](int percent) {
        if (percent >= 50)
            stopping.abort();
    });
    EXPECT_EQ(ReadImageThrough(*reader, 1, stopping).result.status, IOStatus::Aborted);
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        context.reset();
        const ImageRead got = ReadImageThrough(*reader, page, context);
        ASSERT_TRUE(got.result.ok()) << got.result.message.toStdString();
        EXPECT_EQ(got.image.Bitmap, ReadImageAlone(TiffCodec(), data, page).image.Bitmap);
    }
}

// A page is refused before its bitmap is allocated when the whole file could not hold its
// data under the page's coding, and read when the claim is within that coding's worst case.
TEST(TiffPageReader, PagesClaimingMoreThanTheirDataCanHoldAreRefused)
{
    struct Case {
        const char *what;
        quint32 width, height;
        quint16 compression;
        IOStatus expected;
    };
    const Case cases[] = {
        {"uncompressed 8000 x 8000", 8000, 8000, COMPRESSION_NONE, IOStatus::CannotOpen},
        {"PackBits 8000 x 8000", 8000, 8000, COMPRESSION_PACKBITS, IOStatus::CannotOpen},
        {"LZW 8000 x 8000", 8000, 8000, COMPRESSION_LZW, IOStatus::CannotOpen},
        {"deflate 8000 x 8000", 8000, 8000, COMPRESSION_ADOBE_DEFLATE, IOStatus::CannotOpen},
        // Within the always-allowed size: the short strip is read as far as it goes.
        {"uncompressed 1000 x 1000", 1000, 1000, COMPRESSION_NONE, IOStatus::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ImageRead read = ReadImageAlone(TiffCodec(), claimingPage(c.width, c.height, c.compression, 64), 0);
        EXPECT_EQ(read.result.status, c.expected) << read.result.message.toStdString();
        EXPECT_TRUE(read.image.Bitmap.isNull());
    }
}

// Pages of one colour compress about as far as their coding allows: the bound must keep them.
TEST(TiffPageReader, PagesAtTheirCodingsBestRatioStillRead)
{
    QTemporaryDir folder;
    for (const uint16_t compression : {COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        SCOPED_TRACE(compression);
        const QString path = folder.filePath(QStringLiteral("flat-%1.tif").arg(compression));
        TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        ASSERT_NE(tiff, nullptr);
        const uint32_t side = 3000;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
        if (compression == COMPRESSION_ADOBE_DEFLATE)
            TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 9);
        const std::vector<uint8_t> row(side, 0);
        for (uint32_t y = 0; y < side; ++y)
            ASSERT_EQ(TIFFWriteScanline(tiff, const_cast<uint8_t *>(row.data()), y, 0), 1);
        TIFFClose(tiff);
        const QByteArray data = ReadTestFile(path);
        const ImageRead read = ReadImageAlone(TiffCodec(), data, 0);
        ASSERT_TRUE(read.result.ok()) << read.result.message.toStdString() << " (" << data.size() << " bytes)";
        EXPECT_EQ(read.image.Bitmap.size(), QSize(3000, 3000));
    }
}
