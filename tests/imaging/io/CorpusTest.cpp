// Every file of the shared corpus through the reader: valid files load with the size ImageMagick
// reported when the corpus was made, broken ones fail cleanly or come back salvaged with a
// warning, and nothing crashes (the tests run under AddressSanitizer and UBSan).
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/metadata/Exif.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <map>
#include <vector>

namespace {

struct CorpusEntry {
    QString path;   // relative to the corpus folder
    QString expect; // valid, edge or invalid
    QString identifyFormat; // ImageMagick's name of the format, empty where it could not read the file
    QSize identifySize; // empty where ImageMagick could not read the file
    int identifyFrames = 0;
    bool identifyRead = false;
};

std::vector<CorpusEntry> readManifest()
{
    std::vector<CorpusEntry> entries;
    QFile manifest(CorpusPath(QStringLiteral("MANIFEST.tsv")));
    if (!manifest.open(QIODevice::ReadOnly))
        return entries;
    const QRegularExpression size(QStringLiteral("(\\d+)x(\\d+)$"));
    manifest.readLine(); // column names
    while (!manifest.atEnd()) {
        const QStringList cols = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
        if (cols.size() < 9)
            continue;
        CorpusEntry entry;
        entry.path = cols[0];
        entry.expect = cols[3];
        entry.identifyFormat = cols[7].trimmed().section(u' ', 0, 0);
        const auto match = size.match(cols[7].trimmed());
        if (match.hasMatch())
            entry.identifySize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        entry.identifyFrames = cols[8].toInt();
        entry.identifyRead = cols[5].trimmed() == u"0";
        entries.push_back(entry);
    }
    return entries;
}

void PrintTo(const CorpusEntry &entry, std::ostream *os)
{
    *os << entry.path.toStdString();
}

// Valid files no library on this machine reads, with the reason.
const std::map<QString, const char *> kUnreadable = {
    {QStringLiteral("jpeg/libjpeg-turbo/monkey12.jpg"), "12-bit JPEG: Debian's libjpeg-turbo is built for 8-bit samples"},
    {QStringLiteral("tiff/image-tiff/gradient-1c-64b.tiff"), "64-bit integer samples: libtiff and ImageMagick have no reader"},
    {QStringLiteral("tiff/image-tiff/gradient-3c-64b.tiff"), "64-bit integer samples: libtiff and ImageMagick have no reader"},
    {QStringLiteral("tiff/libtiff/testfax3_bug54_1dnoEOL.tif"), "G3 without EOL codes: libtiff's decoder rejects it"},
    {QStringLiteral("tiff/libtiff/testfax3_bug_513.tiff"), "G3 data libtiff's decoder rejects"},
};

// Files marked invalid that the libraries read whole and without complaint, with the reason.
const std::map<QString, const char *> kSoundAfterAll = {
    {QStringLiteral("malformed/tiff/image-rs-cmyk_u8_trunc_case.tif"),
     "its strip is shorter than declared only by padding: libtiff and ImageMagick read every row"},
};

// Our detection must agree with ImageMagick's wherever it named a format we know.
ImageFileType expectedType(const QString &identifyFormat)
{
    static const std::map<QString, ImageFileType> known = {
        {QStringLiteral("JPEG"), ImageFileType::Jpeg}, {QStringLiteral("PNG"), ImageFileType::Png},
        {QStringLiteral("GIF"), ImageFileType::Gif},   {QStringLiteral("TIFF"), ImageFileType::Tiff},
        {QStringLiteral("BMP"), ImageFileType::Bmp},   {QStringLiteral("BMP2"), ImageFileType::Bmp},
        {QStringLiteral("BMP3"), ImageFileType::Bmp},  {QStringLiteral("TGA"), ImageFileType::Tga},
        {QStringLiteral("PCX"), ImageFileType::Pcx},   {QStringLiteral("PSD"), ImageFileType::Psd},
        {QStringLiteral("WEBP"), ImageFileType::WebP},
    };
    const auto it = known.find(identifyFormat);
    return it == known.end() ? ImageFileType::Unknown : it->second;
}

class Corpus : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(Corpus, LoadsOrFailsCleanly)
{
    const CorpusEntry &entry = GetParam();
    const QString path = CorpusPath(entry.path);
    WorkImage image;
    IOContext context;
    const IOResult result = LoadImageFile(path, ReadOptions{}, image, context);

    // Icons name their entries' formats; their container is checked by the icon tests.
    const ImageFileType expectedByImageMagick = expectedType(entry.identifyFormat);
    if (expectedByImageMagick != ImageFileType::Unknown && !entry.path.startsWith(u"ico/")) {
        QByteArray data;
        ASSERT_TRUE(ReadSourceFile(path, data).ok());
        EXPECT_EQ(ImageFileTypeName(DetectImageFileType(data)), ImageFileTypeName(expectedByImageMagick));
    }

    if (entry.expect == u"invalid" && !kSoundAfterAll.count(entry.path)) {
        EXPECT_TRUE(!result.ok() || !result.warning.isEmpty())
            << "a broken file was read without a warning: " << entry.path.toStdString();
        return;
    }
    if (entry.expect != u"valid")
        return; // edge: either outcome, as long as nothing crashed

    const auto unreadable = kUnreadable.find(entry.path);
    if (unreadable != kUnreadable.end()) {
        EXPECT_FALSE(result.ok()) << "now readable: drop it from the list (" << unreadable->second << ")";
        return;
    }
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    ASSERT_FALSE(image.Bitmap.isNull());
    EXPECT_EQ(image.Bitmap.size(), QSize(image.Params.OriginalWidth, image.Params.OriginalHeight));

    if (!entry.identifySize.isEmpty()) {
        QSize expected = entry.identifySize;
        // ImageMagick reports the stored geometry; we turn photos upright by their EXIF orientation.
        ReadOptions stored;
        stored.ApplyExifOrientation = false;
        WorkImage asStored;
        if (LoadImageFile(path, stored, asStored, context).ok() && ExifOrientation(asStored.Params.Exif) >= 5)
            expected.transpose();
        // ImageMagick names an icon's first entry, where we load the best one, and a GIF's first
        // frame, where we load the whole canvas as a viewer shows it.
        const ImageFileType type = image.Params.FileType;
        if (type != ImageFileType::Ico && type != ImageFileType::Cur && type != ImageFileType::Gif) {
            EXPECT_EQ(image.Bitmap.size(), expected);
        }
    }
    if (entry.identifyRead &&
        (image.Params.FileType == ImageFileType::Gif || image.Params.FileType == ImageFileType::Tiff)) {
        int count = 0;
        ASSERT_TRUE(CountImages(path, count).ok());
        EXPECT_EQ(count, entry.identifyFrames);
    }
}

std::string testName(const ::testing::TestParamInfo<CorpusEntry> &info)
{
    std::string name = info.param.path.toStdString();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(readManifest()), testName);

TEST(CorpusManifest, ListsTheWholeCorpus)
{
    EXPECT_GT(readManifest().size(), 700u) << "the corpus beside the repository is missing";
}

} // namespace
