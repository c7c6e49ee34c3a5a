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

} // namespace
