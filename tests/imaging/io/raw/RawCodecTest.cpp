#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QDirIterator>

namespace {

QStringList filesUnder(const QString &relative)
{
    QStringList out;
    QDirIterator it(CorpusPath(relative), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

TEST(RawDetection, RawFilesAreRecognisedAndOtherImagesAreNot)
{
    const QStringList raw = filesUnder(QStringLiteral("raw"));
    ASSERT_EQ(raw.size(), 12);
    for (const QString &path : raw)
        EXPECT_TRUE(IsCameraRawData(ReadTestFile(path))) << path.toStdString();
    QStringList others;
    for (const char *group : {"tiff", "malformed/tiff", "jpeg", "png-suite", "exif/cameras"})
        others << filesUnder(QString::fromLatin1(group));
    ASSERT_GT(others.size(), 300);
    for (const QString &path : others)
        EXPECT_FALSE(IsCameraRawData(ReadTestFile(path))) << path.toStdString();
    EXPECT_FALSE(IsCameraRawData(QByteArray()));
    EXPECT_FALSE(IsCameraRawData(QByteArray("II*\0", 4)));
}

// The corpus RAW files had their pixel data cut down: each must give an image or a clean error.
TEST(RawRead, CutDownCorpusFilesNeverCrash)
{
    int images = 0;
    for (const QString &path : filesUnder(QStringLiteral("raw"))) {
        SCOPED_TRACE(path.toStdString());
        WorkImage image;
        ReadOptions quick;
        quick.RawQuickInterpolate = true;
        const IOResult result = LoadForTest(path, image, quick);
        if (result.ok()) {
            ++images;
            EXPECT_FALSE(image.Bitmap.isNull());
            EXPECT_EQ(image.Params.FileType, ImageFileType::CameraRaw);
            EXPECT_EQ(image.Params.OriginalWidth, image.Bitmap.width());
        } else {
            EXPECT_FALSE(result.message.isEmpty());
            EXPECT_NE(result.status, IOStatus::Ok);
        }
    }
    EXPECT_GE(images, 2); // LibRaw develops at least the DNG and the RW2
}

TEST(RawRead, DataThatIsNoRawFileCannotBeOpened)
{
    WorkImage image;
    IOContext context;
    const IOResult result = RawCodec().read(QByteArray(4096, '\x33'), ReadOptions(), image, context);
    EXPECT_EQ(result.status, IOStatus::CannotOpen);
}

// The sensor's samples must fit what the file holds (1032 times its bytes at most). The cut-down
// corpus files claim full-size sensors in a few kilobytes: those beyond the bound are refused, or
// fall back on the camera's embedded preview where there is one.
TEST(RawRead, RefusesSensorsItsDataCannotFill)
{
    const struct {
        const char *file;
        IOStatus status;
        QSize size; // when read
        bool warned;
    } cases[] = {
        {"raw/exiftool/KyoceraRaw.raw", IOStatus::CannotOpen, {}, false},  // 3072 x 2047 in 166 bytes
        {"raw/exiftool/Nikon.nef", IOStatus::CannotOpen, {}, false},       // 3040 x 2014 in 6 KB
        {"raw/exiftool/Panasonic.rw2", IOStatus::Ok, {8, 8}, true},        // its preview instead
        {"raw/exiftool/DNG.dng", IOStatus::Ok, {3474, 2314}, false},       // 16 MB of samples in 13 KB: within
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        WorkImage image;
        ReadOptions quick;
        quick.RawQuickInterpolate = true;
        const IOResult result = LoadForTest(CorpusPath(c.file), image, quick);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
        if (result.ok()) {
            EXPECT_EQ(image.Bitmap.size(), c.size);
            EXPECT_EQ(!result.warning.isEmpty(), c.warned) << result.warning.toStdString();
        }
    }
}

} // namespace
