/*
 * Tests the ICO codec in two directions: it writes icons and inspects their bytes, and it reads
 * icons and compares the pixels with ImageMagick. The helpers parse the icon directory, which is a
 * 6-byte header followed by 16-byte entries, into width, height, bit count and the entry's data.
 * They can also rewrap any one entry as a single-entry icon, so that ImageMagick and the codec's
 * reader decode the same picture. Every pixel comparison goes through visible(), which first
 * blanks the colour under fully transparent pixels. The reading tests cover entry choice, cursors,
 * entry offsets outside the file, and DIB entries whose headers claim more rows than their data
 * holds.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

QByteArray writeIco(const WorkImage &image)
{
    // Writes the image through IcoCodec into a byte array, so that directory() can take the result
    // apart.
    return WriteToMemory(IcoCodec(), image);
}

IOResult readIco(const QByteArray &data, WorkImage &image)
{
    // A fresh IOContext with default ReadOptions has no progress callback and never aborts.
    IOContext context;
    return IcoCodec().read(data, ReadOptions{}, image, context);
}

// Little-endian reads: u16At(d, 4) is d[4] + 256 * d[5], and u32At joins two such halves. Callers
// must pass offsets that lie inside data.
int u16At(const QByteArray &data, qsizetype at) { return quint8(data[at]) | (quint8(data[at + 1]) << 8); }
quint32 u32At(const QByteArray &data, qsizetype at) { return quint32(u16At(data, at)) | (quint32(u16At(data, at + 2)) << 16); }

// One parsed directory entry. data is the entry's bytes, cut from the file at the offset and size
// the entry records.
struct DirectoryEntry {
    int width, height, bitCount;
    QByteArray data;
};

// Loops over the entry count stored at offset 4; entry i starts at 6 + 16 * i, so entry 1 is at
// 22. A stored width or height of 0 means 256, the same encoding singleEntryIcon writes.
// QByteArray::mid clips an offset or size past the end, so bad entries give short or empty data.
QList<DirectoryEntry> directory(const QByteArray &ico)
{
    QList<DirectoryEntry> entries;
    for (int i = 0; i < u16At(ico, 4); ++i) {
        const qsizetype at = 6 + 16 * i;
        const int w = quint8(ico[at]), h = quint8(ico[at + 1]);
        entries.append({w ? w : 256, h ? h : 256, u16At(ico, at + 6), ico.mid(u32At(ico, at + 12), u32At(ico, at + 8))});
    }
    return entries;
}

// A file holding one entry, so that ImageMagick (which reads the first entry) sees that one.
QByteArray singleEntryIcon(const DirectoryEntry &e)
{
    // A header whose entry count at offset 4 is one, which directory() reads back.
    QByteArray ico("\0\0\1\0\1\0", 6);
    // 256 % 256 writes the byte 0, which directory() reads as 256.
    ico += char(e.width % 256);
    ico += char(e.height % 256);
    ico += QByteArray("\0\0\1\0", 4);
    // The bit count, low byte first, at entry offset 6, where directory() reads it.
    ico += char(e.bitCount & 0xFF);
    ico += char(e.bitCount >> 8);
    // The data size, then the data offset 22: the 6-byte header plus this one 16-byte entry, so
    // the data follows at once.
    for (quint32 v : {quint32(e.data.size()), 22u})
        for (int i = 0; i < 4; ++i)
            ico += char((v >> (8 * i)) & 0xFF);
    return ico + e.data;
}

// Readers keep different colours under fully transparent pixels; only visible ones count.
QImage visible(const QImage &image)
{
    // Both readers' output is converted to ARGB32, so the comparison sees one format.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) == 0)
                row[x] = 0;
    }
    return argb;
}

IndependentImage readIconWithImageMagick(const QByteArray &ico)
{
    // The folder and its file are deleted when folder leaves scope, which is after ImageMagick has
    // read the file.
    QTemporaryDir folder;
    WriteTestFile(folder.filePath("entry.ico"), ico);
    return ReadWithImageMagick(folder.filePath("entry.ico"));
}

TEST(IcoWrite, OneEntryPerSlotCheckedByImageMagick)
{
    // Slots are written in table order and stop at the first empty QSize, so the 48-pixel slot
    // after it never appears. Only the 256-pixel entry is PNG. The others are DIBs whose header
    // bit count, at offset 14, must match the directory's.
    WorkImage image;
    image.Bitmap = TestPattern(100, 40, QImage::Format_ARGB32);
    image.Params.Ico.Sizes = {QSize(256, 256), QSize(32, 32), QSize(16, 16), QSize(), QSize(48, 48)};
    image.Params.Ico.BitCount = {32, 32, 8, 0, 32};
    const QList<DirectoryEntry> entries = directory(writeIco(image));
    ASSERT_EQ(entries.size(), 3) << "the first empty slot ends the table";

    const struct {
        int side, bitCount;
        bool png;
    } expected[] = {{256, 32, true}, {32, 32, false}, {16, 8, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].side);
        const DirectoryEntry &e = entries[i];
        EXPECT_EQ(e.width, expected[i].side);
        EXPECT_EQ(e.bitCount, expected[i].bitCount);
        EXPECT_EQ(e.data.startsWith("\x89PNG"), expected[i].png);
        if (!expected[i].png) {
            EXPECT_EQ(u16At(e.data, 14), expected[i].bitCount);
            EXPECT_EQ(int(u32At(e.data, 8)), 2 * expected[i].side) << "DIB height counts the mask";
        }
        const QByteArray single = singleEntryIcon(e);
        const IndependentImage magick = readIconWithImageMagick(single);
        ASSERT_TRUE(magick.ok) << magick.error.toStdString();
        ASSERT_EQ(magick.width, expected[i].side);
        WorkImage ours;
        ASSERT_TRUE(readIco(single, ours).ok());
        // The required difference is 0, not a tolerance, since PNG and DIB entries are both
        // lossless.
        EXPECT_EQ(MaxChannelDifference(visible(ours.Bitmap), visible(magick.pixels)), 0);

        // 100 x 40 fitted into a square: centred, transparent above and below.
        const QImage &px = magick.pixels;
        // The 100 x 40 picture fills the full width, so x = 1 at mid-height lies inside it and
        // must be mostly opaque, while the top and bottom middle pixels fall in the empty bands.
        EXPECT_EQ(qAlpha(px.pixel(px.width() / 2, 0)), 0);
        EXPECT_EQ(qAlpha(px.pixel(px.width() / 2, px.height() - 1)), 0);
        EXPECT_GT(qAlpha(px.pixel(1, px.height() / 2)), 128);
    }
}

TEST(IcoWrite, EmptyTableGivesTheStandardSizesTheImageReaches)
{
    // With no Params.Ico table, the writer picks standard sides: a 100 x 40 image gets 64 down to
    // 16 with no 128; a 10 x 300 image goes up to 256; an 8 x 8 image still gets one 16-pixel
    // entry. Entries run largest first, all at 32 bits.
    const struct {
        QSize image;
        QList<int> sides;
    } cases[] = {
        {{100, 40}, {64, 48, 32, 24, 16}},
        {{10, 300}, {256, 128, 64, 48, 32, 24, 16}},
        {{8, 8}, {16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.image.width());
        WorkImage image;
        image.Bitmap = TestPattern(c.image.width(), c.image.height(), QImage::Format_RGB32);
        const QList<DirectoryEntry> entries = directory(writeIco(image));
        QList<int> sides;
        for (const DirectoryEntry &e : entries) {
            sides.append(e.width);
            EXPECT_EQ(e.bitCount, 32);
        }
        EXPECT_EQ(sides, c.sides);
    }
}

TEST(IcoRead, CorpusIconsMatchImageMagick)
{
    // Real BMP and PNG icon entries must read without any warning and match ImageMagick exactly on
    // every visible pixel.
    for (const char *file : {"ico/image-rs/bmp-24bpp-mask.ico", "ico/image-rs/bmp-32bpp-alpha.ico",
                             "ico/image-rs/bmp-32bpp-conflicting-and-mask.ico", "ico/image-rs/png-32bpp-alpha.ico",
                             "ico/image-rs/png_l8.ico", "ico/image-rs/png_rgb8.ico", "ico/sdl_image/sample.ico",
                             "ico/wuffs/hippopotamus.regular.ico", "ico/exiftool/ICO.ico"}) {
        SCOPED_TRACE(file);
        WorkImage image;
        const IOResult result = readIco(ReadTestFile(CorpusPath(file)), image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.warning.isEmpty());
        EXPECT_EQ(image.Params.FileType, ImageFileType::Ico);
        const IndependentImage magick = ReadWithImageMagick(CorpusPath(file));
        ASSERT_TRUE(magick.ok);
        EXPECT_EQ(MaxChannelDifference(visible(image.Bitmap), visible(magick.pixels)), 0);
    }
}

TEST(IcoRead, PicksTheLargestThenDeepestEntry)
{
    WorkImage image;
    ASSERT_TRUE(readIco(ReadTestFile(CorpusPath("ico/image-rs/multiple_entries_with_different_bit_depth.ico")), image).ok());
    // Entries of 16, 24, 32 and 48 pixels at 4, 8 and 32 bits: the 48-pixel 32-bit one wins.
    EXPECT_EQ(image.Bitmap.size(), QSize(48, 48));
    // 8 bits per sample with at least three samples shows that the 32-bit entry was taken over the
    // 4- and 8-bit entries of the same size.
    EXPECT_EQ(image.Params.BitsPerSample, 8);
    EXPECT_GE(image.Params.SamplesPerPixel, 3);
    EXPECT_EQ(image.Params.ImageCount, 1);

    WorkImage cursor;
    // The same reader opens cursor files and reports them as Cur.
    ASSERT_TRUE(readIco(ReadTestFile(CorpusPath("ico/sdl_image/sample.cur")), cursor).ok());
    EXPECT_EQ(cursor.Params.FileType, ImageFileType::Cur);
    EXPECT_EQ(cursor.Bitmap.size(), QSize(23, 42));
}

TEST(IcoRead, EntriesOutsideTheFileArePassedOver)
{
    WorkImage source;
    source.Bitmap = TestPattern(20, 20, QImage::Format_ARGB32);
    source.Params.Ico.Sizes = {QSize(32, 32), QSize(16, 16)};
    source.Params.Ico.BitCount = {32, 32};
    // Bytes 6 + 12 to 6 + 15 hold the data offset of entry 0, the 32-pixel one. Filling them with
    // 0x7F points past the file, so the reader falls back to the 16-pixel entry. Once entry 1's
    // offset at 6 + 16 + 12 is spoiled too, no usable entry is left and the read fails.
    QByteArray ico = writeIco(source);
    for (int i = 0; i < 4; ++i)
        ico[6 + 12 + i] = char(0x7F); // the 32-pixel entry now starts far past the end
    WorkImage image;
    ASSERT_TRUE(readIco(ico, image).ok());
    EXPECT_EQ(image.Bitmap.size(), QSize(16, 16));
    for (int i = 0; i < 4; ++i)
        ico[6 + 16 + 12 + i] = char(0x7F);
    EXPECT_FALSE(readIco(ico, image).ok());

    for (const char *file : {"malformed/ico/image-rs-Bad_smile-incorrect-image-length.ico",
                             "malformed/ico/image-rs-truncated_mask_32bpp.ico"}) {
        SCOPED_TRACE(file);
        WorkImage damaged;
        const IOResult result = readIco(ReadTestFile(CorpusPath(file)), damaged);
        // A damaged file may fail or succeed, but a success must deliver a bitmap.
        EXPECT_TRUE(!result.ok() || !damaged.Bitmap.isNull());
    }
}

// A bitmap entry: the DIB of an 8-bit BMP, its height doubled for the AND mask it lacks.
QByteArray dibEntry(int width, int height)
{
    WorkImage image;
    // A two-colour palette with every pixel at index 1, so every decoded row reads qRgb(200, 30,
    // 60).
    image.Bitmap = QImage(width, height, QImage::Format_Indexed8);
    image.Bitmap.setColorTable({qRgb(0, 0, 0), qRgb(200, 30, 60)});
    image.Bitmap.fill(1);
    // Dropping the 14-byte BMP file header leaves the DIB. Offset 8 of the DIB header is the
    // height, rewritten little-endian as twice the rows.
    QByteArray dib = WriteToMemory(BmpCodec(), image).mid(14);
    for (int i = 0; i < 4; ++i)
        dib[8 + i] = char(((2 * height) >> (8 * i)) & 0xFF);
    return dib;
}

// An entry's header may claim no more picture than the entry's data can hold: its rows are
// salvaged while a sixteenth of them are there.
TEST(IcoRead, RefusesEntriesTheirDataCannotHold)
{
    // At 8 bits, 2048 pixels make a row of exactly 2048 bytes with no padding, so the cuts below
    // remove or keep whole rows.
    const QByteArray dib = dibEntry(2048, 4096); // 8 MiB of rows: the data bound decides
    const qint64 start = 40 + 2 * 4;             // header and two colours
    // least follows from the codec's own constants kAlwaysAllowedDecodedBytes and
    // kUncompressedExpansion. The two cut cases therefore sit one row on either side of the limit,
    // whatever those constants are.
    const qint64 least = (2048LL * 4096 - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    // A 4 x 4 header rewritten to claim 16384 x 16384 at 32 bits, with a height of 32768 that
    // counts the mask. Zero bytes pad the entry to only 100 bytes in all.
    QByteArray huge = dibEntry(4, 4).left(start);
    for (int at : {4, 8})
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char(((at == 4 ? 16384 : 32768) >> (8 * i)) & 0xFF);
    huge[14] = 32; // 32 bits a pixel
    const struct {
        const char *name;
        DirectoryEntry entry;
        IOStatus status;
    } cases[] = {
        {"32 bits, 16384 x 16384 in 100 bytes", {0, 0, 32, huge + QByteArray(100 - start, '\0')}, IOStatus::CannotOpen},
        {"rows cut just above a sixteenth", {0, 0, 8, dib.left(start + least + 2048)}, IOStatus::Ok},
        {"rows cut just below a sixteenth", {0, 0, 8, dib.left(start + least - 2048)}, IOStatus::CannotOpen},
    };
    // The directory sizes here are 0, so the picture's size must come from the DIB header. The
    // successful case therefore yields 2048 x 4096.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        const IOResult result = readIco(singleEntryIcon(c.entry), image);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
        if (result.ok()) {
            EXPECT_FALSE(result.warning.isEmpty());
            EXPECT_EQ(image.Bitmap.size(), QSize(2048, 4096));
            EXPECT_EQ(image.Bitmap.pixel(0, 4095), qRgb(200, 30, 60)) << "the bottom row comes first";
        }
    }
}

} // namespace
