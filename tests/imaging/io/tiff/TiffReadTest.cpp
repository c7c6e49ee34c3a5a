// Reading behaviour beyond the corpus: damaged and hostile files, salvage, resolution,
// orientation and abort.
#include "TiffTestSupport.h"

#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each call uses a fresh IOContext and default ReadOptions, with only ImageIndex set to the page
// asked for, so one read can never affect the next.
IOResult readPage(const QByteArray &data, int page, WorkImage &image)
{
    IOContext context;
    ReadOptions options;
    options.ImageIndex = page;
    return TiffCodec().read(data, options, image, context);
}

// Every malformed file ends, with a page or an error, and IFD chains that loop are counted once.
TEST(TiffMalformed, EveryFileEndsCleanly)
{
    // The list holds full corpus paths: every entry of the malformed TIFF folder, plus only those
    // go-fuzz entries whose names start with "tiff-".
    QStringList files;
    for (const QString &name : FolderEntries(CorpusPath("malformed/tiff")))
        files << CorpusPath("malformed/tiff/" + name);
    for (const QString &name : FolderEntries(CorpusPath("malformed/go-fuzz-corpus")))
        if (name.startsWith("tiff-"))
            files << CorpusPath("malformed/go-fuzz-corpus/" + name);
    // Without this guard, a missing corpus folder would leave the list empty and the loop would
    // pass without checking anything.
    ASSERT_GT(files.size(), 10);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray data = ReadTestFile(file);
        int count = 0;
        // A file the codec refuses while counting pages has already ended with an error, so it is
        // skipped rather than failed.
        if (!TiffCodec().imageCount(data, count).ok())
            continue;
        EXPECT_GE(count, 1);
        // The count must fall within 1 to 16, so a chain that loops or runs away cannot report an
        // unbounded number of pages.
        EXPECT_LE(count, 16);
        for (int page = 0; page < count; ++page) {
            WorkImage image;
            const IOResult result = readPage(data, page, image);
            // Each page ends in one of two ways: a non-null bitmap, or an error that carries a
            // message.
            if (result.ok()) {
                EXPECT_FALSE(image.Bitmap.isNull());
            } else {
                EXPECT_FALSE(result.message.isEmpty());
            }
        }
    }
}

TEST(TiffMalformed, LoopingDirectoryChainsCountEachDirectoryOnce)
{
    // The expected count is the number of distinct directories before the chain repeats: 1 when a
    // directory links to itself, 2 when the second links back to the first.
    const std::pair<const char *, int> cases[] = {
        {"malformed/tiff/libtiff-test_ifd_loop_to_self.tif", 1},
        {"malformed/tiff/libtiff-test_ifd_loop_to_first.tif", 2},
    };
    for (const auto &[file, expected] : cases) {
        SCOPED_TRACE(file);
        int count = 0;
        ASSERT_TRUE(TiffCodec().imageCount(ReadTestFile(CorpusPath(file)), count).ok());
        EXPECT_EQ(count, expected);
    }
}

TEST(TiffMalformed, TruncatedAndForeignDataIsRefused)
{
    WorkImage image;
    image.Bitmap = TestPattern(20, 20, QImage::Format_RGB32);
    const QByteArray whole = WriteTiff(image);
    // The inputs are empty data, the first 7 bytes (shorter than the 8-byte header), a
    // little-endian header whose directory offset lies far past the 8 bytes given, and 64 bytes
    // with no TIFF signature.
    for (const QByteArray &data : {QByteArray(), whole.left(7), QByteArray("II*\0\xff\xff\xff\x7f", 8), QByteArray(64, 'x')}) {
        // Only the first 32 hex characters (16 bytes) are traced, which is enough to tell the
        // cases apart.
        SCOPED_TRACE(data.toHex().left(32).toStdString());
        WorkImage out;
        EXPECT_EQ(readPage(data, 0, out).status, IOStatus::CannotOpen);
    }
    WorkImage out;
    // The whole file holds one page, so index 1 is out of range and must be refused as CannotOpen.
    EXPECT_EQ(readPage(whole, 1, out).status, IOStatus::CannotOpen); // no second page
}

// A strip whose data is garbage: the rows before it are kept, the rest filled, a warning given.
TEST(TiffSalvage, DamagedStripKeepsTheRowsBefore)
{
    // The picture is LZW-coded and 96 rows tall so that the writer splits it into several strips.
    WorkImage image;
    image.Bitmap = TestPattern(64, 96, QImage::Format_RGB32);
    image.Params.Tiff.Compression = tiffLzw;
    QByteArray data = WriteTiff(image);
    QTemporaryDir folder;
    WriteTestFile(folder.filePath("a.tif"), data);
    uint32_t rowsPerStrip = 0;
    uint64_t lastOffset = 0, lastSize = 0;
    {
        // The arrays libtiff returns belong to the open handle, so the values are copied out
        // inside this scope, before the handle closes.
        TiffFile tiff = OpenWithLibtiff(folder.filePath("a.tif"));
        ASSERT_TRUE(tiff);
        const uint64_t *offsets = nullptr, *sizes = nullptr;
        TIFFGetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &offsets);
        TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes);
        const uint32_t strips = TIFFNumberOfStrips(tiff.get());
        // At least two strips are needed, so that damaging the last one still leaves earlier rows
        // intact.
        ASSERT_GE(strips, 2u);
        lastOffset = offsets[strips - 1];
        lastSize = sizes[strips - 1];
    }
    // The replacement has the same length as the strip, so no other offset in the file moves.
    data.replace(qsizetype(lastOffset), qsizetype(lastSize), QByteArray(qsizetype(lastSize), '\xff'));

    WorkImage out;
    const IOResult result = readPage(data, 0, out);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_FALSE(result.warning.isEmpty());
    // Only the first strip's rows are compared. For example, with 32 rows per strip the check
    // covers rows 0 to 31 of 96, and the assertion below ensures that the first strip is not the
    // whole picture.
    const int kept = int(rowsPerStrip);
    ASSERT_LT(kept, 96);
    EXPECT_EQ(MaxChannelDifference(out.Bitmap.copy(0, 0, 64, kept), image.Bitmap.copy(0, 0, 64, kept)), 0);
}

// A file written with libtiff directly: resolution in centimetres, a two-row picture stored
// with its first row at the right (Orientation 6, "row 0 right, column 0 top").
TEST(TiffFields, ResolutionInCentimetresAndOrientation)
{
    // The file is made with libtiff directly, so the orientation and centimetre unit do not depend
    // on our writer.
    QTemporaryDir folder;
    const QString path = folder.filePath("rotated.tif");
    {
        TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        ASSERT_TRUE(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        // 100 pixels per centimetre times 2.54 gives 254 DPI, and 50 gives 127.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 50.0);
        // The stored picture is 3 wide and 2 tall, and each row is written as one scanline.
        uint8_t rows[2][3] = {{10, 20, 30}, {40, 50, 60}};
        TIFFWriteScanline(tiff, rows[0], 0, 0);
        TIFFWriteScanline(tiff, rows[1], 1, 0);
        TIFFClose(tiff);
    }
    WorkImage image;
    ASSERT_TRUE(LoadForTest(path, image).ok());
    EXPECT_DOUBLE_EQ(image.Params.DpiX, 254.0);
    EXPECT_DOUBLE_EQ(image.Params.DpiY, 127.0);
    // Upright, the stored first row (10 20 30) is the right column, read top down.
    ASSERT_EQ(image.Bitmap.size(), QSize(2, 3));
    // The test expects OriginalWidth to be the upright width, 2, not the stored width, 3.
    EXPECT_EQ(image.Params.OriginalWidth, 2);
    EXPECT_EQ(image.Bitmap.pixelColor(1, 0).red(), 10);
    EXPECT_EQ(image.Bitmap.pixelColor(1, 2).red(), 30);
    // The stored second row becomes the left column, so its first value, 40, sits at the top left.
    EXPECT_EQ(image.Bitmap.pixelColor(0, 0).red(), 40);
}

TEST(TiffRead, AbortFromTheCallbackStopsTheRead)
{
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(format);
        WorkImage image;
        // The picture is 400 rows tall so that progress is reported in many steps before 30
        // percent.
        image.Bitmap = TestPattern(64, 400, format);
        image.Params.Tiff.Compression = tiffLzw;
        const QByteArray data = WriteTiff(image);
        WorkImage out;
        // Once progress reaches 30 percent the callback aborts, and the read must then return
        // Aborted rather than a partial Ok.
        AbortingContext aborting(30);
        EXPECT_EQ(TiffCodec().read(data, ReadOptions(), out, aborting.context).status, IOStatus::Aborted);
    }
}

TEST(TiffRead, LoadedInfoDescribesTheFile)
{
    WorkImage image;
    // Params describe the file (16 bits, one sample), while the bitmap is held in 8-bit grey.
    ASSERT_TRUE(LoadForTest(CorpusPath("tiff/libtiff/minisblack-1c-16b.tiff"), image).ok());
    EXPECT_EQ(image.Params.FileType, ImageFileType::Tiff);
    EXPECT_EQ(image.Params.BitsPerSample, 16);
    EXPECT_EQ(image.Params.SamplesPerPixel, 1);
    EXPECT_EQ(image.Bitmap.format(), QImage::Format_Grayscale8);
    // The same image object is reused: a bilevel fax file must load as Mono, and a palette file as
    // Indexed8.
    ASSERT_TRUE(LoadForTest(CorpusPath("tiff/image-rs/fax4.tiff"), image).ok());
    EXPECT_EQ(image.Bitmap.format(), QImage::Format_Mono);
    ASSERT_TRUE(LoadForTest(CorpusPath("tiff/libtiff/palette-1c-8b.tiff"), image).ok());
    EXPECT_EQ(image.Bitmap.format(), QImage::Format_Indexed8);
}

} // namespace
