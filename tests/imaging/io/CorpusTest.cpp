// Every file of the shared corpus through the reader: valid files load with the size ImageMagick
// reported when the corpus was made, broken ones fail cleanly or come back salvaged with a
// warning, and nothing crashes (the tests run under AddressSanitizer and UBSan).
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/metadata/Exif.h"

#include "support/CorpusManifest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace {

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

    if (entry.expect == u"invalid" && !SoundCorpusFilesMarkedInvalid().count(entry.path)) {
        EXPECT_TRUE(!result.ok() || !result.warning.isEmpty())
            << "a broken file was read without a warning: " << entry.path.toStdString();
        return;
    }
    if (entry.expect != u"valid")
        return; // edge: either outcome, as long as nothing crashed

    const auto unreadable = UnreadableCorpusFiles().find(entry.path);
    if (unreadable != UnreadableCorpusFiles().end()) {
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

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(ReadCorpusManifest()),
                         [](const auto &info) { return CorpusTestName(info.param); });

TEST(CorpusManifest, ListsTheWholeCorpus)
{
    EXPECT_GT(ReadCorpusManifest().size(), 700u) << "the corpus beside the repository is missing";
}

} // namespace
