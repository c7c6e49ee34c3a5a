/*
 * Tests the EXIF helpers: orientation on a hand-drawn 3 x 2 picture, reading and rewriting
 * orientation and resolution in TIFF blocks, and building the EXIF for a saved image. Blocks come
 * from corpus JPEGs read through JpegCodec, or from small blocks written out by hand. libexif,
 * with its corrections turned off, acts as an independent parser to check that rewriting keeps
 * every tag and produces a readable thumbnail. Damaged and cut blocks check that the helpers fall
 * back instead of failing.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/metadata/Exif.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <libexif/exif-data.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// ---- ApplyExifOrientation ---------------------------------------------------------------------

// A 3 x 2 picture of six distinct greys, "abc" over "def"; each orientation written out by hand
// as the rows a viewer shows.
QImage Letters()
{
    // Each pixel value is a letter's character code, so RowsOf can turn the picture back into
    // readable strings.
    QImage image(3, 2, QImage::Format_Grayscale8);
    const char *rows[] = {"abc", "def"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.scanLine(y)[x] = uchar(rows[y][x]);
    return image;
}

QStringList RowsOf(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += QChar(image.constScanLine(y)[x]);
        rows << row;
    }
    return rows;
}

TEST(ApplyExifOrientation, EachOrientationGivesTheUprightRows)
{
    const struct {
        int orientation;
        QStringList upright;
    } cases[] = {
        {0, {"abc", "def"}},      {1, {"abc", "def"}},      {2, {"cba", "fed"}},
        {3, {"fed", "cba"}},      {4, {"def", "abc"}},      {5, {"ad", "be", "cf"}},
        {6, {"da", "eb", "fc"}},  {7, {"fc", "eb", "da"}},  {8, {"cf", "be", "ad"}},
        {9, {"abc", "def"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        const QImage upright = ApplyExifOrientation(Letters(), c.orientation);
        EXPECT_EQ(RowsOf(upright), c.upright);
        // Rotating and flipping must keep the pixel format, not convert to a colour format.
        EXPECT_EQ(upright.format(), QImage::Format_Grayscale8);
    }
}

// ---- Reading tags -------------------------------------------------------------------------------

QByteArray CameraExif(const char *name)
{
    WorkImage image;
    IOContext context;
    ReadOptions options;
    // The tests below expect the orientation stored in the file, such as 8 for Landscape_8. They
    // read with this option off.
    options.ApplyExifOrientation = false;
    const QByteArray file = ReadTestFile(CorpusPath(QStringLiteral("exif/") + QLatin1String(name)));
    EXPECT_TRUE(JpegCodec().read(file, options, image, context).ok());
    return image.Params.Exif;
}

TEST(ExifOrientation, ReadFromBothByteOrdersAndDefaultsToOne)
{
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray exif = CameraExif(QStringLiteral("orientation/Portrait_%1.jpg").arg(orientation).toLatin1().constData());
        // A stored 0 is not a valid orientation, so the reader reports the default of 1.
        EXPECT_EQ(ExifOrientation(exif), orientation == 0 ? 1 : orientation);
    }
    // Big-endian orientation 6 by hand: header, one entry, no next directory.
    const QByteArray motorola("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    EXPECT_EQ(ExifOrientation(motorola), 6);
    // Empty input, text, the hand-made block cut to 20 of its 26 bytes, and a bare header whose
    // directory lies outside the data must all give 1 rather than failing.
    for (const QByteArray &bad : {QByteArray(), QByteArray("garbage"), motorola.left(20), QByteArray("II*\0\xFF\xFF\xFF\x7F", 8)})
        EXPECT_EQ(ExifOrientation(bad), 1);
}

TEST(ExifMarkedUpright, ChangesOnlyTheOrientationValue)
{
    const QByteArray stored = CameraExif("orientation/Landscape_8.jpg");
    ASSERT_EQ(ExifOrientation(stored), 8);
    const QByteArray upright = ExifMarkedUpright(stored);
    EXPECT_EQ(ExifOrientation(upright), 1);
    // The same size means the value is rewritten in place. No entry is added or moved.
    ASSERT_EQ(upright.size(), stored.size());
    int changed = 0;
    for (qsizetype i = 0; i < stored.size(); ++i)
        changed += stored[i] != upright[i];
    EXPECT_EQ(changed, 1); // 8 becomes 1 in the low byte
    const QByteArray none("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    // A block with an empty directory has no orientation to change and comes back unchanged.
    EXPECT_EQ(ExifMarkedUpright(none), none);
}

// Little-endian: XResolution 100/1, YResolution 50/1, unit 3 (centimetres).
QByteArray CentimetreBlock()
{
    QByteArray cm("II*\0\x08\0\0\0\x03\0", 10);
    cm += QByteArray("\x1A\x01\x05\0\x01\0\0\0\x32\0\0\0", 12);
    cm += QByteArray("\x1B\x01\x05\0\x01\0\0\0\x3A\0\0\0", 12);
    cm += QByteArray("\x28\x01\x03\0\x01\0\0\0\x03\0\0\0", 12);
    cm += QByteArray(4, '\0');
    cm += QByteArray("\x64\0\0\0\x01\0\0\0\x32\0\0\0\x01\0\0\0", 16);
    return cm;
}

TEST(ExifResolution, InchesAndCentimetres)
{
    double x = 0, y = 0;
    ASSERT_TRUE(ExifResolution(CameraExif("cameras/Nikon_D70.jpg"), x, y));
    EXPECT_DOUBLE_EQ(x, 240);
    EXPECT_DOUBLE_EQ(y, 240);
    const QByteArray cm = CentimetreBlock();
    ASSERT_TRUE(ExifResolution(cm, x, y));
    // Unit 3 means per centimetre, and the reader converts to inches: 100 × 2.54 = 254 and 50 ×
    // 2.54 = 127.
    EXPECT_DOUBLE_EQ(x, 254);
    EXPECT_DOUBLE_EQ(y, 127);
    // The block is 66 bytes. Keeping 60 cuts into the rational values at the end, so the read must
    // fail rather than use partial numbers.
    EXPECT_FALSE(ExifResolution(cm.left(60), x, y)) << "values cut off";
    EXPECT_FALSE(ExifResolution(QByteArray(), x, y));
}

TEST(ExifWithResolution, RewritesOnlyTheResolution)
{
    const QByteArray camera = CameraExif("cameras/Nikon_D70.jpg"); // 240 dpi
    const QByteArray changed = ExifWithResolution(camera, 300, 299.5);
    double x = 0, y = 0;
    ASSERT_TRUE(ExifResolution(changed, x, y));
    EXPECT_DOUBLE_EQ(x, 300);
    EXPECT_DOUBLE_EQ(y, 299.5);
    ASSERT_EQ(changed.size(), camera.size());
    int differing = 0;
    for (qsizetype i = 0; i < camera.size(); ++i)
        differing += camera[i] != changed[i];
    // Each resolution is a rational of two 4-byte numbers, so at most 16 bytes can change. 299.5
    // checks that the new rationals can hold a fraction.
    EXPECT_LE(differing, 16) << "two numerators and denominators";

    // Centimetres become inches.
    const QByteArray cm = CentimetreBlock();
    // Reading back 300 rather than 300 × 2.54 shows that the unit was switched to inches along
    // with the values.
    ASSERT_TRUE(ExifResolution(ExifWithResolution(cm, 300, 300), x, y));
    EXPECT_DOUBLE_EQ(x, 300);
    EXPECT_DOUBLE_EQ(y, 300);

    // Nothing to rewrite, or nothing to rewrite with.
    const QByteArray none("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    EXPECT_EQ(ExifWithResolution(none, 300, 300), none);
    // A zero resolution is nothing to write, so the block is returned untouched.
    EXPECT_EQ(ExifWithResolution(camera, 0, 300), camera);
}

// ---- ExifForSavedImage --------------------------------------------------------------------------

struct ExifDataDeleter {
    // Releases the reference that exif_data_new hands out, so each parsed block is freed when its
    // pointer goes out of scope.
    void operator()(ExifData *data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataDeleter>;

// libexif as an independent parser, with its "fix it up" behaviour off.
ExifDataPtr Parse(const QByteArray &tiff)
{
    ExifDataPtr data(exif_data_new());
    // With these options set, libexif would add missing required tags and drop unknown ones. That
    // would hide whether our writer kept or lost tags.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    // libexif loads the APP1 payload form, so the six-byte Exif prefix goes before the bare TIFF
    // block the helpers produce.
    const QByteArray loadable = QByteArray("Exif\0\0", 6) + tiff;
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(loadable.constData()), unsigned(loadable.size()));
    return data;
}

QString Text(ExifData *data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry)
        return {};
    char buffer[256];
    // Returns an empty string for a missing tag, so comparing before and after also passes when
    // both lack the tag.
    return QString::fromUtf8(exif_entry_get_value(entry, buffer, sizeof buffer)).trimmed();
}

long Number(ExifData *data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry)
        return -1;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    // Only the first component is read, as a SHORT or otherwise as a LONG, in the block's own byte
    // order. A missing entry gives -1.
    return entry->format == EXIF_FORMAT_SHORT ? long(exif_get_short(entry->data, order)) : long(exif_get_long(entry->data, order));
}

std::set<std::pair<int, int>> TagsOf(ExifData *data)
{
    // A set of (directory, tag) pairs ignores entry order and duplicates. The comparison then
    // checks only which tags exist where.
    std::set<std::pair<int, int>> tags;
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd)
        for (unsigned i = 0; i < data->ifd[ifd]->count; ++i)
            tags.insert({ifd, int(data->ifd[ifd]->entries[i]->tag)});
    return tags;
}

TEST(ExifForSavedImage, KeepsEveryTagAndSetsOrientationAndSize)
{
    for (const char *camera : {"cameras/Canon_40D.jpg", "cameras/Fujifilm_FinePix6900ZOOM.jpg", "orientation/Landscape_6.jpg"}) {
        SCOPED_TRACE(camera);
        const QByteArray original = CameraExif(camera);
        // A width of 70000 does not fit in 16 bits, so the pixel dimension tags must be written as
        // LONG.
        const QImage picture = TestPattern(70000, 3, QImage::Format_Grayscale8); // wider than a SHORT holds
        const QByteArray saved = ExifForSavedImage(original, picture, false);
        ASSERT_FALSE(saved.isEmpty());
        // The first four bytes are the byte-order mark and the TIFF magic number, which must carry
        // over from the source.
        EXPECT_TRUE(saved.startsWith(original.left(4))) << "same byte order, no Exif prefix";

        const ExifDataPtr before = Parse(original);
        const ExifDataPtr after = Parse(saved);
        auto expected = TagsOf(before.get());
        expected.insert({EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION});
        // Inserting into a set does nothing if the camera block already has these tags, so the
        // expected set holds for every file.
        expected.insert({EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION});
        EXPECT_EQ(TagsOf(after.get()), expected) << "no tag added or lost";
        for (const ExifTag tag : {EXIF_TAG_MAKE, EXIF_TAG_MODEL, EXIF_TAG_DATE_TIME})
            EXPECT_EQ(Text(after.get(), EXIF_IFD_0, tag), Text(before.get(), EXIF_IFD_0, tag));
        EXPECT_EQ(Text(after.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL),
                  Text(before.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL));
        EXPECT_EQ(ExifOrientation(saved), 1);
        EXPECT_EQ(Number(after.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 70000);
        EXPECT_EQ(Number(after.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 3);
        // Without a refresh the thumbnail (Landscape_6 has none) travels unchanged.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(after->data), after->size),
                  QByteArray(reinterpret_cast<const char *>(before->data), before->size));
    }
}

TEST(ExifForSavedImage, RefreshedThumbnailShowsThePictureWithinTheBox)
{
    const struct {
        QSize picture;
        QSize thumbnail;
    } cases[] = {{{800, 600}, {160, 120}}, {{300, 1000}, {36, 120}}, {{100, 50}, {100, 50}}};
    const QByteArray original = CameraExif("cameras/Canon_40D.jpg");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture.width());
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(qRgb(20, 200, 40));
        const ExifDataPtr saved = Parse(ExifForSavedImage(original, picture, true));
        ASSERT_GT(saved->size, 0u);
        const IndependentImage thumbnail =
            ReadWithImageMagick(QByteArray(reinterpret_cast<const char *>(saved->data), saved->size));
        ASSERT_TRUE(thumbnail.ok) << thumbnail.error.toStdString();
        EXPECT_EQ(QSize(thumbnail.width, thumbnail.height), c.thumbnail);
        // A single colour fill lets the centre pixel of the thumbnail be checked against the
        // source colour within JPEG error.
        const QRgb centre = thumbnail.pixels.pixel(thumbnail.width / 2, thumbnail.height / 2);
        EXPECT_NEAR(qRed(centre), 20, 8);
        EXPECT_NEAR(qGreen(centre), 200, 8);
        EXPECT_NEAR(qBlue(centre), 40, 8);
    }
}

TEST(ExifForSavedImage, UnparseableBlocksGiveNothing)
{
    const QImage picture = TestPattern(8, 8, QImage::Format_RGB32);
    const QByteArray camera = CameraExif("cameras/Canon_40D.jpg");
    // Each bad block, whether empty, prefixed, random, or a header pointing nowhere, must give an
    // empty result rather than a guessed block.
    for (const QByteArray &bad : {QByteArray(), QByteArray("Exif\0\0II*\0", 10), QByteArray("random bytes"),
                                  QByteArray("II*\0\xFF\xFF\xFF\xFF", 8), QByteArray("MM\0*\0\0\0\x08\xFF\xFF", 10)})
        EXPECT_TRUE(ExifForSavedImage(bad, picture, true).isEmpty()) << bad.toHex().toStdString();
    // Every cut of a real block: whatever libexif makes of it, no crash and no sanitizer report.
    for (qsizetype length = 0; length < camera.size(); length += 97)
        (void)ExifForSavedImage(camera.left(length), picture, true);
}

} // namespace
