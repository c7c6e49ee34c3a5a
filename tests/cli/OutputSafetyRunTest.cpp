// velmoz-batch run as users run it, where a careless job could lose a file or report wrongly.
#include "imaging/io/ImageIO.h"
#include "support/BatchProgram.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QMap>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Pictures of one flat colour are told apart after a lossy round trip by their nearest colour.
const QMap<QString, QRgb> kColours = {{"red", qRgb(255, 0, 0)},    {"lime", qRgb(0, 255, 0)},
                                      {"blue", qRgb(0, 0, 255)},   {"white", qRgb(255, 255, 255)}};

class OutputSafetyRun : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.path() + u'/' + name; }

    // A flat picture of a named colour, or with "anim", a GIF of three frames: red, lime, blue.
    void make(const QString &name, const QString &colour)
    {
        IOContext context;
        if (colour == u"anim") {
            std::unique_ptr<DocumentFile> document;
            ASSERT_TRUE(DocumentFile::create(path(name), IOParams{}, document).ok());
            for (const char *frame : {"red", "lime", "blue"}) {
                WorkImage picture;
                picture.Bitmap = QImage(40, 30, QImage::Format_RGB32);
                picture.Bitmap.fill(kColours[QLatin1String(frame)]);
                ASSERT_TRUE(document->addPage(picture, context).ok());
            }
            ASSERT_TRUE(document->finish(context).ok());
            return;
        }
        WorkImage picture;
        picture.Bitmap = QImage(40, 30, QImage::Format_RGB32);
        picture.Bitmap.fill(kColours[colour]);
        ASSERT_TRUE(SaveImageFile(path(name), picture, context).ok());
    }
    QString colourOf(const QString &name) const
    {
        const IndependentImage image = ReadWithImageMagick(path(name));
        if (!image.ok)
            return QStringLiteral("unreadable");
        const QRgb pixel = image.pixels.pixel(image.width / 2, image.height / 2);
        QString nearest;
        int best = INT_MAX;
        for (auto it = kColours.begin(); it != kColours.end(); ++it) {
            const int distance = qAbs(qRed(pixel) - qRed(*it)) + qAbs(qGreen(pixel) - qGreen(*it)) +
                                 qAbs(qBlue(pixel) - qBlue(*it));
            if (distance < best)
                best = distance, nearest = it.key();
        }
        return nearest;
    }
    QByteArray hashOf(const QString &name) const
    {
        return QCryptographicHash::hash(ReadTestFile(path(name)), QCryptographicHash::Sha256);
    }

    QTemporaryDir dir_;
};

struct NamingCase {
    const char *name;
    QList<std::pair<QString, QString>> files; // file name and its colour, or "anim"
    QStringList sources;                      // among the files, in the job's order
    QStringList options;
    QMap<QString, QString> outputs; // what the folder holds afterwards, besides the other files
};

// Sources, outputs and the user's files share one folder. Every file the job was not asked to
// replace keeps its content byte for byte, and every output holds the picture of its own source.
TEST_F(OutputSafetyRun, NoOutputReplacesAFileItWasNotAskedTo)
{
    const QList<NamingCase> cases = {
        {"an output takes the name of a source still to be read",
         {{"a.png", "red"}, {"b.png", "lime"}, {"photo_001.jpg", "blue"}},
         {"a.png", "b.png", "photo_001.jpg"},
         {"--name", "text:photo", "--suffix", "counter", "--on-conflict", "overwrite"},
         {{"photo_001_001.jpg", "red"}, {"photo_002.jpg", "lime"}, {"photo_003.jpg", "blue"}}},
        {"a PNG and a JPEG of one name, overwriting",
         {{"cat.png", "red"}, {"cat.jpg", "blue"}},
         {"cat.png", "cat.jpg"},
         {"--on-conflict", "overwrite"},
         {{"cat.jpg", "blue"}, {"cat_001.jpg", "red"}}},
        {"outputs of one name, overwriting",
         {{"red.png", "red"}, {"lime.png", "lime"}, {"blue.png", "blue"}},
         {"red.png", "lime.png", "blue.png"},
         {"--name", "text:photo", "--on-conflict", "overwrite"},
         {{"photo.jpg", "red"}, {"photo_001.jpg", "lime"}, {"photo_002.jpg", "blue"}}},
        {"a frame name held by the user's file, skipping",
         {{"anim.gif", "anim"}, {"anim(1).jpg", "white"}},
         {"anim.gif"},
         {"--on-conflict", "skip"},
         {{"anim.jpg", "red"}, {"anim(2).jpg", "blue"}}},
        {"a frame name held by another output",
         {{"anim(1).png", "white"}, {"anim.gif", "anim"}},
         {"anim(1).png", "anim.gif"},
         {},
         {{"anim(1).jpg", "white"}, {"anim.jpg", "red"}, {"anim(1)_001.jpg", "lime"}, {"anim(2).jpg", "blue"}}},
    };
    for (const NamingCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &entry : FolderEntries(dir_.path()))
            RemovePath(path(entry));
        QMap<QString, QByteArray> before;
        for (const auto &[name, colour] : c.files) {
            make(name, colour);
            before[name] = hashOf(name);
        }
        QStringList arguments = QStringList{"-o", dir_.path(), "-f", "jpg"} + c.options;
        for (const QString &source : c.sources)
            arguments << path(source);

        const BatchResult r = RunBatchProgram(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

        QStringList expected = before.keys();
        for (auto it = c.outputs.begin(); it != c.outputs.end(); ++it) {
            EXPECT_EQ(colourOf(it.key()), it.value()) << it.key().toStdString();
            expected << it.key();
        }
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(FolderEntries(dir_.path()), expected);
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!c.outputs.contains(it.key())) {
                EXPECT_EQ(hashOf(it.key()), it.value()) << it.key().toStdString() << " was changed";
            }
        }
    }
}

// A name taken by a dangling symbolic link is converted under a new name; the report, the
// messages and the exit code agree that it was.
TEST_F(OutputSafetyRun, ANameTakenByADanglingLinkIsRenamedAndCountsAsConverted)
{
    make("x.png", "red");
    ASSERT_TRUE(ForceFolders(path("out")));
    ASSERT_EQ(::symlink("/nonexistent/target", path("out/x.jpg").toUtf8().constData()), 0);
    for (const char *answer : {"overwrite", "rename"}) {
        SCOPED_TRACE(answer);
        RemovePath(path("out/x_001.jpg"));
        const BatchResult r = RunBatchProgram({"-o", path("out"), "--on-conflict", answer, path("x.png")});
        EXPECT_EQ(r.out, QStringLiteral("1/1 image(s) are converted.\n"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(colourOf("out/x_001.jpg"), QStringLiteral("red"));
    }
}

// One document with no source that can be read: nothing is written, nothing is counted.
TEST_F(OutputSafetyRun, ADocumentOfUnreadableSourcesIsNeitherWrittenNorCounted)
{
    WriteTestFile(path("junk.jpg"), "no picture in here");
    for (const char *format : {"pdf", "tif", "gif"}) {
        SCOPED_TRACE(format);
        const BatchResult r =
            RunBatchProgram({"-o", path("out"), "-f", format, "--one-document", "Album", path("junk.jpg")});
        EXPECT_EQ(r.out, QStringLiteral("0/1 image(s) are converted.\n"));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(FolderEntries(path("out")).isEmpty());
    }
}

// A document name longer than a file name may be is cut as rename text is, never to nothing.
TEST_F(OutputSafetyRun, AnOverlongDocumentNameIsCutToFit)
{
    make("a.png", "red");
    make("b.png", "lime");
    const QString name = QString(300, u'n');
    const BatchResult r =
        RunBatchProgram({"-o", path("out"), "-f", "tif", "--one-document", name, path("a.png"), path("b.png")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1/1 image(s) are converted.\n"));
    const QStringList entries = FolderEntries(path("out"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith(u"nnnn") && entries[0].endsWith(u".tif"));
    EXPECT_LE(entries[0].toUtf8().size(), 255);
    EXPECT_EQ(colourOf(QStringLiteral("out/") + entries[0]), QStringLiteral("red"));
}

// A watermark picture that cannot be read stops the command before the job, as a missing one does.
TEST_F(OutputSafetyRun, AnUnreadableWatermarkPictureIsAUsageError)
{
    make("a.png", "red");
    const QList<std::pair<const char *, QByteArray>> marks = {
        {"random bytes", QByteArray("\x13\x37\xc0\xde random bytes, no picture")},
        {"an empty file", QByteArray()},
        {"a GIF without frames", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b", 14)},
    };
    for (const auto &[what, content] : marks) {
        SCOPED_TRACE(what);
        WriteTestFile(path("mark.png"), content);
        const BatchResult r =
            RunBatchProgram({"-o", path("out"), "--wm-image", path("mark.png"), path("a.png")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("--wm-image"))) << r.err.toStdString();
        EXPECT_FALSE(DirectoryExists(path("out")) && !FolderEntries(path("out")).isEmpty());
    }
}

// Frames of one animated GIF keep their processed sizes; the screen covers the largest.
TEST_F(OutputSafetyRun, AnimatedGifFramesAreNotCutToTheFirstOne)
{
    WorkImage portrait, landscape;
    portrait.Bitmap = TestPattern(300, 400, QImage::Format_RGB32);
    landscape.Bitmap = TestPattern(800, 450, QImage::Format_RGB32);
    IOContext context;
    ASSERT_TRUE(SaveImageFile(path("portrait.jpg"), portrait, context).ok());
    ASSERT_TRUE(SaveImageFile(path("landscape.jpg"), landscape, context).ok());
    const BatchResult r = RunBatchProgram({"-o", path("out"), "-f", "gif", "--one-document", "Mixed", "--size",
                                           "400x300", path("portrait.jpg"), path("landscape.jpg")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess identify;
    identify.start(QStringLiteral("identify"), {"-format", "%W %H %w %h;", path("out/Mixed.gif")});
    identify.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()), QStringLiteral("400 300 225 300;400 300 400 225;"));
}

// A picture the steps cannot make is reported with the reason, not as a picture to save.
TEST_F(OutputSafetyRun, APictureBeyondThePixelBudgetIsReportedWithThatReason)
{
    WorkImage photo;
    photo.Bitmap = TestPattern(200, 150, QImage::Format_RGB32);
    IOContext context;
    ASSERT_TRUE(SaveImageFile(path("photo.png"), photo, context).ok());
    const BatchResult r = RunBatchProgram({"-o", path("out"), "--percent", "10000", path("photo.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("20000 x 15000")) && r.err.contains(QStringLiteral("megapixels")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("no picture to save"))) << r.err.toStdString();
    EXPECT_TRUE(FolderEntries(path("out")).isEmpty());
}

} // namespace
