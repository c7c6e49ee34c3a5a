/*
 * Tests of the file-level entry points: telling a format by content, loading and saving by path,
 * refusing oversized or unreadable sources, and multi-page document files. The fixture gives each
 * test its own temporary folder and a fresh 300 x 200 RGB32 picture. Most tests end by listing
 * that folder with FolderEntries, so a failed, aborted or unfinished write must leave no stray
 * file behind.
 */
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class ImageIOTest : public ::testing::Test {
protected:
    // Joins a file name to the temporary folder. QTemporaryDir removes the folder and its contents
    // when the fixture is destroyed.
    QString path(const QString &name) const { return dir_.path() + u'/' + name; }
    // Builds a new image on each call. The round-trip test compares a reloaded file against a
    // second call, so it relies on each call giving the same pixels.
    static WorkImage pattern()
    {
        WorkImage image;
        image.Bitmap = TestPattern(300, 200, QImage::Format_RGB32);
        return image;
    }
    QTemporaryDir dir_;
};

TEST(DetectImageFileType, GoesByContentNotByName)
{
    // Pairs corpus files with the type their content should give. The PNG stored under a .jpg name
    // shows that the extension is ignored.
    const struct {
        const char *file;
        ImageFileType type;
    } cases[] = {
        {"jpeg/libjpeg-turbo/testorig.jpg", ImageFileType::Jpeg},
        {"jpeg/mozilla/jpg-size-6x6.jpg", ImageFileType::Png}, // a PNG with a .jpg name
        {"png-suite/basn0g01.png", ImageFileType::Png},
        {"gif/sdl_image/palette.gif", ImageFileType::Gif},
        {"tiff/libtiff/quad-lzw-compat.tiff", ImageFileType::Tiff},
        {"bmp-suite/g/pal8.bmp", ImageFileType::Bmp},
        {"bmp-suite/x/ba-bm.bmp", ImageFileType::Bmp},
        {"tga/tinytga/type2_24bpp_bl.tga", ImageFileType::Tga},
        {"pcx/sdl_image/sample.pcx", ImageFileType::Pcx},
        {"ico/sdl_image/sample.ico", ImageFileType::Ico},
        {"ico/sdl_image/sample.cur", ImageFileType::Cur},
        {"psd/exiftool/Photoshop.psd", ImageFileType::Psd},
        {"webp/sdl_image/sample.webp", ImageFileType::WebP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(DetectImageFileType(ReadTestFile(CorpusPath(QString::fromUtf8(c.file)))), c.type);
    }
    // Empty data reaches no codec and gives Unknown.
    EXPECT_EQ(DetectImageFileType(QByteArray()), ImageFileType::Unknown);
    EXPECT_EQ(DetectImageFileType(QByteArray("hello, world")), ImageFileType::Unknown)
        << "no codec of ours and no format ImageMagick tells by its first bytes";
}

TEST_F(ImageIOTest, ReportsFilesThatCannotBeOpenedOrCreated)
{
    WorkImage image;
    IOContext context;
    WriteTestFile(path(QStringLiteral("empty.jpg")), QByteArray());
    WriteTestFile(path(QStringLiteral("text.jpg")), "not a picture at all");
    // All three expect CannotOpen. The empty and text files do exist, so a file that holds no
    // picture fails the same way as one that is missing.
    for (const char *name : {"missing.jpg", "empty.jpg", "text.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadImageFile(path(QString::fromUtf8(name)), ReadOptions{}, image, context).status, IOStatus::CannotOpen);
    }
    EXPECT_EQ(SaveImageFile(path(QStringLiteral("no/such/folder/out.png")), pattern(), context).status,
              IOStatus::CannotCreate);
    // /proc/self accepts no new files, so creating one there must report CannotCreate rather than
    // a write failure.
    EXPECT_EQ(SaveImageFile(QStringLiteral("/proc/self/out.png"), pattern(), context).status, IOStatus::CannotCreate);
    // An extension no codec writes gives Failed. The check below expects that no out.xyz is left
    // behind.
    EXPECT_EQ(SaveImageFile(path(QStringLiteral("out.xyz")), pattern(), context).status, IOStatus::Failed);
    // A failed load leaves its source file in place.
    EXPECT_TRUE(FolderEntries(dir_.path()).contains(QStringLiteral("text.jpg")));
    EXPECT_FALSE(FolderEntries(dir_.path()).contains(QStringLiteral("out.xyz")));
}

// Sparse files: their size costs no disk. Reading either whole would take seconds and gigabytes.
TEST_F(ImageIOTest, LargeFilesThatAreNoPictureAreRefusedFromTheirFirstBytes)
{
    const struct {
        const char *name;
        qint64 size;
        QByteArray start;
        const char *message;
    } cases[] = {
        {"zeros.jpg", kMaxSourceFileSize - 1, QByteArray(), "Unknown file format"},
        {"over-the-limit.png", kMaxSourceFileSize + 1, QByteArray("\x89PNG\r\n\x1a\n", 8), "File too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        {
            QFile sparse(file);
            ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
            sparse.write(c.start);
            // Extending the file by resize leaves holes, so the test costs no disk space.
            ASSERT_TRUE(sparse.resize(c.size));
        }
        QByteArray data;
        const IOResult read = ReadSourceFile(file, data);
        EXPECT_EQ(read.status, IOStatus::CannotOpen);
        EXPECT_EQ(read.message, QLatin1String(c.message));
        EXPECT_TRUE(data.isEmpty());
        // Type is seeded with Jpeg, so the check below proves that DetectFileType resets it to
        // Unknown on failure.
        ImageFileType type = ImageFileType::Jpeg;
        EXPECT_EQ(DetectFileType(file, type).status, IOStatus::CannotOpen);
        EXPECT_EQ(type, ImageFileType::Unknown);
        QFile::remove(file);
    }
}

TEST_F(ImageIOTest, AnAbortedSaveLeavesTheOldFileAndNothingElse)
{
    const QString target = path(QStringLiteral("photo.png"));
    WriteTestFile(target, "the old picture");
    int calls = 0;
    // The callback captures context by reference while context is still being declared. This works
    // because the callback runs only after construction. It aborts at the first report of 50
    // percent or more.
    IOContext context([&](int percent) {
        ++calls;
        if (percent >= 50)
            context.abort();
    });
    EXPECT_EQ(SaveImageFile(target, pattern(), context).status, IOStatus::Aborted);
    EXPECT_GT(calls, 1) << "the writer reports progress while it works";
    EXPECT_EQ(ReadTestFile(target), QByteArray("the old picture"));
    // A single entry means the aborted save left no temporary file beside the target.
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("photo.png")});
}

TEST_F(ImageIOTest, SavesReportProgressAndReplaceAWholeFile)
{
    const QString target = path(QStringLiteral("photo.png"));
    WriteTestFile(target, "the old picture");
    QList<int> reported;
    IOContext context([&](int percent) { reported.append(percent); });
    ASSERT_TRUE(SaveImageFile(target, pattern(), context).ok());
    EXPECT_GT(reported.size(), 2);
    // Progress reports must never decrease.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    WorkImage back;
    IOContext quiet;
    ASSERT_TRUE(LoadImageFile(target, ReadOptions{}, back, quiet).ok());
    // PNG is lossless, so every channel must come back identical.
    EXPECT_EQ(MaxChannelDifference(back.Bitmap, pattern().Bitmap), 0);
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("photo.png")});
}

TEST_F(ImageIOTest, AnUnfinishedDocumentLeavesNothing)
{
    const QString target = path(QStringLiteral("Album.tif"));
    {
        std::unique_ptr<DocumentFile> document;
        ASSERT_TRUE(DocumentFile::create(target, IOParams{}, document).ok());
        IOContext context;
        ASSERT_TRUE(document->addPage(pattern(), context).ok());
    }
    EXPECT_TRUE(FolderEntries(dir_.path()).isEmpty());

    std::unique_ptr<DocumentFile> document;
    // PNG holds no pages, so create fails. A missing folder gives CannotCreate instead.
    EXPECT_EQ(DocumentFile::create(path(QStringLiteral("Album.png")), IOParams{}, document).status, IOStatus::Failed);
    EXPECT_EQ(DocumentFile::create(path(QStringLiteral("gone/Album.pdf")), IOParams{}, document).status,
              IOStatus::CannotCreate);
}

TEST_F(ImageIOTest, LoadsStartAfreshButKeepTheWriteParameters)
{
    // Stale values are set before the load. Exif and DpiX are expected to be reset by it, while
    // the JPEG write quality of 42 must survive.
    WorkImage image;
    image.Params.Exif = "stale";
    image.Params.DpiX = 999;
    image.Params.Jpeg.Quality = 42;
    IOContext context;
    ASSERT_TRUE(LoadImageFile(CorpusPath(QStringLiteral("png-suite/basn2c08.png")), ReadOptions{}, image, context).ok());
    EXPECT_TRUE(image.Params.Exif.isEmpty());
    EXPECT_EQ(image.Params.DpiX, 0);
    EXPECT_EQ(image.Params.Jpeg.Quality, 42);
    EXPECT_EQ(image.Params.FileType, ImageFileType::Png);
}

} // namespace
