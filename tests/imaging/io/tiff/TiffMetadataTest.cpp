// EXIF, IPTC, XMP and the description texts survive a TIFF round trip, checked with exiftool and
// with our reader.
#include "TiffTestSupport.h"

#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

namespace {

// An EXIF block made with libexif: exposure 1/250 s, f/5.6, ISO 400, a date and a user comment.
QByteArray makeExifBlock()
{
    // Every entry goes into the EXIF directory of a big-endian block.
    ExifData *data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_MOTOROLA);
    auto add = [&](ExifTag tag) {
        ExifEntry *entry = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], entry);
        // The entry is added before it is initialised so that initialisation can reach the block's
        // byte order through its parent. Dropping our reference leaves the content holding the
        // entry, so the returned pointer stays valid until data is freed.
        exif_entry_initialize(entry, tag);
        exif_entry_unref(entry);
        return entry;
    };
    // Values are stored in Motorola order to match the block. 56/10 is f/5.6.
    exif_set_rational(add(EXIF_TAG_EXPOSURE_TIME)->data, EXIF_BYTE_ORDER_MOTOROLA, {1, 250});
    exif_set_rational(add(EXIF_TAG_FNUMBER)->data, EXIF_BYTE_ORDER_MOTOROLA, {56, 10});
    exif_set_short(add(EXIF_TAG_ISO_SPEED_RATINGS)->data, EXIF_BYTE_ORDER_MOTOROLA, 400);
    ExifEntry *date = add(EXIF_TAG_DATE_TIME_ORIGINAL);
    // The 20 bytes are the 19 characters plus the terminating zero, which fills the date field
    // that initialisation allocated.
    std::memcpy(date->data, "2021:06:30 12:34:56", 20);
    unsigned char *bytes = nullptr;
    unsigned int size = 0;
    // libexif allocates the saved buffer, and it is freed once it has been copied into the
    // QByteArray.
    exif_data_save_data(data, &bytes, &size);
    exif_data_unref(data);
    QByteArray block(reinterpret_cast<const char *>(bytes), int(size));
    std::free(bytes);
    return block.mid(6); // without "Exif\0\0"
}

// -j gives one JSON object per file in an array, -G puts the group in front of each name
// ("EXIF:ISO"), and -n gives numbers instead of text, so ExposureTime comes back as 0.004. Output
// that does not parse gives an empty object, which the tests assert against.
QJsonObject exiftool(const QString &path)
{
    const QString out = RunTool("exiftool", {"-j", "-G", "-n", "-charset", "utf8", path});
    const QJsonArray all = QJsonDocument::fromJson(out.toUtf8()).array();
    return all.isEmpty() ? QJsonObject() : all[0].toObject();
}

TEST(TiffMetadata, SurvivesARoundTrip)
{
    const QByteArray iptc = QByteArray("\x1c\x02\x00\x00\x02\x00\x04", 7) + QByteArray("\x1c\x02\x05\x00\x05", 5) + "Title";
    const QByteArray xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                           "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'/></rdf:RDF></x:xmpmeta>"
                           "<?xpacket end='w'?>";
    WorkImage image;
    image.Bitmap = TestPattern(16, 12, QImage::Format_RGB32);
    image.Params.Exif = makeExifBlock();
    image.Params.Iptc = iptc;
    image.Params.Xmp = xmp;
    // A non-ASCII description checks that the text keeps its encoding, which is why exiftool is
    // run with the utf8 charset.
    image.Params.TiffImageDescription = QString::fromUtf8("Blick über den Fluss");
    image.Params.TiffDocumentName = QStringLiteral("Album 7");
    QTemporaryDir folder;
    const QString path = folder.filePath("meta.tif");
    WriteTestFile(path, WriteTiff(image));

    // exiftool confirms that each value sits where an independent reader looks for it. Our
    // reader's round trip is checked afterwards.
    const QJsonObject tags = exiftool(path);
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_NEAR(tags["EXIF:ExposureTime"].toDouble(), 0.004, 1e-6);
    EXPECT_NEAR(tags["EXIF:FNumber"].toDouble(), 5.6, 1e-6);
    EXPECT_EQ(tags["EXIF:ISO"].toInt(), 400);
    EXPECT_EQ(tags["EXIF:DateTimeOriginal"].toString(), "2021:06:30 12:34:56");
    EXPECT_EQ(tags["EXIF:ImageDescription"].toString(), QString::fromUtf8("Blick über den Fluss"));
    EXPECT_EQ(tags["EXIF:DocumentName"].toString(), "Album 7");
    EXPECT_EQ(tags["IPTC:ObjectName"].toString(), "Title");
    EXPECT_EQ(tags["XMP:Rating"].toInt(), 4);

    WorkImage back;
    ASSERT_TRUE(LoadForTest(path, back).ok());
    EXPECT_EQ(back.Params.Iptc.left(iptc.size()), iptc); // IPTC may be padded to whole 32-bit values
    EXPECT_EQ(back.Params.Xmp, xmp);
    EXPECT_EQ(back.Params.TiffImageDescription, image.Params.TiffImageDescription);
    EXPECT_EQ(back.Params.TiffDocumentName, image.Params.TiffDocumentName);

    // The EXIF block we deliver is readable by libexif and holds the same values.
    const QByteArray withHeader = QByteArrayLiteral("Exif\0\0") + back.Params.Exif;
    // Our reader delivers the block without the "Exif\0\0" header, so it is put back in front
    // because libexif's parser expects it.
    ExifData *exif = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(withHeader.constData()),
                                             unsigned(withHeader.size()));
    ASSERT_TRUE(exif);
    ExifEntry *iso = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_ISO_SPEED_RATINGS);
    ExifEntry *exposure = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_EXPOSURE_TIME);
    ASSERT_TRUE(iso && exposure);
    // The delivered block need not keep the Motorola order it was built with, so values are
    // decoded in the order libexif reports.
    const ExifByteOrder order = exif_data_get_byte_order(exif);
    EXPECT_EQ(exif_get_short(iso->data, order), 400);
    // libtiff stores rationals as its own fraction of the value.
    const ExifRational time = exif_get_rational(exposure->data, order);
    // The quotient is compared within a tolerance because the stored numerator and denominator
    // need not be 1 and 250.
    EXPECT_NEAR(double(time.numerator) / time.denominator, 0.004, 1e-6);
    exif_data_unref(exif);
}

// The block read from a corpus file with EXIF and GPS directories must start with a TIFF header in
// either byte order. The EXIF directory libexif parses from it must hold at least one entry, which
// proves the sub-directory was carried over and not just a bare header.
TEST(TiffMetadata, CorpusExifIsDeliveredAsABlockLibexifReads)
{
    WorkImage image;
    ASSERT_TRUE(LoadForTest(CorpusPath("tiff/libtiff/custom_dir_EXIF_GPS.tiff"), image).ok());
    ASSERT_TRUE(image.Params.Exif.startsWith("II*") || image.Params.Exif.startsWith("MM"));
    const QByteArray withHeader = QByteArrayLiteral("Exif\0\0") + image.Params.Exif;
    ExifData *exif = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(withHeader.constData()),
                                             unsigned(withHeader.size()));
    ASSERT_TRUE(exif);
    EXPECT_GT(exif->ifd[EXIF_IFD_EXIF]->count, 0u);
    exif_data_unref(exif);
}

// With no metadata given, the page must have no description, no document name and no EXIF
// directory pointer. TIFFGetField returns 0 for each tag that is absent.
TEST(TiffMetadata, NothingIsWrittenWhenNothingIsGiven)
{
    WorkImage image;
    image.Bitmap = TestPattern(8, 8, QImage::Format_Grayscale8);
    QTemporaryDir folder;
    WriteTestFile(folder.filePath("plain.tif"), WriteTiff(image));
    TiffFile tiff = OpenWithLibtiff(folder.filePath("plain.tif"));
    ASSERT_TRUE(tiff);
    const char *text = nullptr;
    uint64_t exifOffset = 0;
    EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_IMAGEDESCRIPTION, &text));
    EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_DOCUMENTNAME, &text));
    EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exifOffset));
}

} // namespace
