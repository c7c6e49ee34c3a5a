// Multi-page TIFF documents, checked with tiffinfo, libtiff and our reader.
#include "TiffTestSupport.h"

#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each case gives TestPattern a size and pixel format, hands our writer the coding in code, and
// names the libtiff COMPRESSION_ value the written directory must then carry, so the two fields
// must describe the same coding.
struct PageCase {
    QSize size;
    QImage::Format format;
    int code;
    uint16_t libtiffCompression;
};

// Every page differs from the others in size, pixel format and coding, so a swapped order, a wrong
// size or a lost coding shows. The tests below assume exactly three entries through their literal
// 3s.
const PageCase kPages[] = {
    {{40, 30}, QImage::Format_RGB32, tiffLzw, COMPRESSION_LZW},
    {{25, 50}, QImage::Format_Mono, tiffG4, COMPRESSION_CCITTFAX4},
    {{60, 20}, QImage::Format_Grayscale8, tiffPackBits, COMPRESSION_PACKBITS},
};

// Builds the same pattern from the case on every call, so the read-back check can rebuild the
// expected pixels instead of keeping the images that were written.
WorkImage pageImage(const PageCase &page)
{
    WorkImage image;
    image.Bitmap = TestPattern(page.size.width(), page.size.height(), page.format);
    image.Params.Tiff.Compression = page.code;
    return image;
}

// Counts the directories tiffinfo reports, one header line per directory, as a check of the page
// chain that does not use our reader.
int directoriesListedByTiffinfo(const QString &path)
{
    return int(RunTool("tiffinfo", {path}).count("TIFF Directory at offset"));
}

TEST(TiffDocument, PagesKeepTheirOrderSizesAndCodings)
{
    MemorySink sink;
    auto document = TiffCodec().createDocument(sink, IOParams());
    ASSERT_TRUE(document);
    IOContext context;
    for (const PageCase &page : kPages)
        ASSERT_TRUE(document->addPage(pageImage(page), context).ok());
    // finish comes after the last addPage, and the sink's bytes are only written out and checked
    // after it.
    ASSERT_TRUE(document->finish(context).ok());
    QTemporaryDir folder;
    const QString path = folder.filePath("doc.tif");
    WriteTestFile(path, sink.bytes());

    EXPECT_EQ(directoriesListedByTiffinfo(path), 3);
    TiffFile tiff = OpenWithLibtiff(path);
    ASSERT_TRUE(tiff);
    int page = 0;
    // do-while because libtiff opens on the first directory and TIFFReadDirectory returns 0 after
    // the last. The ASSERT_LT stops the loop before kPages is indexed past its end when more than
    // three directories are chained.
    do {
        SCOPED_TRACE(page);
        ASSERT_LT(page, 3);
        uint32_t width = 0, height = 0;
        uint16_t compression = 0;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(QSize(int(width), int(height)), kPages[page].size);
        EXPECT_EQ(compression, kPages[page].libtiffCompression);
        ++page;
    } while (TIFFReadDirectory(tiff.get()));
    EXPECT_EQ(page, 3);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        WorkImage back;
        ReadOptions options;
        options.ImageIndex = i;
        ASSERT_TRUE(LoadForTest(path, back, options).ok());
        EXPECT_EQ(back.Params.ImageCount, 3);
        // The difference must be 0 because LZW, G4 and PackBits are all lossless.
        EXPECT_EQ(MaxChannelDifference(back.Bitmap, pageImage(kPages[i]).Bitmap), 0);
    }
}

// A page aborted half-way is left out; the pages before it make a valid document.
TEST(TiffDocument, APageThatFailsHalfWayIsLeftOut)
{
    MemorySink sink;
    auto document = TiffCodec().createDocument(sink, IOParams());
    IOContext context;
    ASSERT_TRUE(document->addPage(pageImage(kPages[0]), context).ok());
    WorkImage big;
    big.Bitmap = TestPattern(64, 300, QImage::Format_RGB32);
    AbortingContext aborting(40);
    // The 300-row page is written with a context that aborts partway through, and the result must
    // say Aborted, not just fail.
    EXPECT_EQ(document->addPage(big, aborting.context).status, IOStatus::Aborted);
    // After the abort, the document takes no further pages even with a normal context, yet finish
    // still closes it with the one page written before.
    EXPECT_FALSE(document->addPage(pageImage(kPages[2]), context).ok());
    ASSERT_TRUE(document->finish(context).ok());

    QTemporaryDir folder;
    const QString path = folder.filePath("doc.tif");
    WriteTestFile(path, sink.bytes());
    EXPECT_EQ(directoriesListedByTiffinfo(path), 1);
    WorkImage back;
    ASSERT_TRUE(LoadForTest(path, back).ok());
    EXPECT_EQ(back.Params.ImageCount, 1);
    EXPECT_EQ(back.Bitmap.size(), kPages[0].size);
}

TEST(TiffDocument, ADocumentWithoutPagesIsAnError)
{
    MemorySink sink;
    auto document = TiffCodec().createDocument(sink, IOParams());
    IOContext context;
    // finish on a document that never got a page must fail rather than produce an empty file.
    EXPECT_FALSE(document->finish(context).ok());
}

} // namespace
