// velmoz-batch itself, run as a user would.
#include "imaging/io/ImageIO.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct BatchResult {
    int exitCode = -1;
    QString out, err;
};

class BatchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        photos_ = new QTemporaryDir;
        for (const auto &[name, size] : {std::pair{"land.jpg", QSize(4000, 3000)}, std::pair{"port.jpg", QSize(3000, 4000)},
                                         std::pair{"wide.jpg", QSize(1920, 1080)}}) {
            WorkImage photo;
            photo.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_RGB32);
            IOContext context;
            ASSERT_TRUE(SaveImageFile(photos_->path() + u'/' + QLatin1String(name), photo, context).ok());
        }
    }
    static void TearDownTestSuite() { delete photos_; }

    static QStringList photos()
    {
        return {photos_->path() + QStringLiteral("/land.jpg"), photos_->path() + QStringLiteral("/port.jpg"),
                photos_->path() + QStringLiteral("/wide.jpg")};
    }
    BatchResult run(const QStringList &arguments) const
    {
        QProcess process;
        process.start(QStringLiteral(VELMOZ_BATCH), arguments);
        EXPECT_TRUE(process.waitForFinished(300000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QSize sizeOf(const QString &path) const
    {
        const IndependentImage image = ReadWithImageMagick(path);
        return image.ok ? QSize(image.width, image.height) : QSize();
    }
    QString out(const QString &name = QString()) const { return out_.path() + QStringLiteral("/out/") + name; }

    static QTemporaryDir *photos_;
    QTemporaryDir out_;
};

QTemporaryDir *BatchRun::photos_ = nullptr;

TEST_F(BatchRun, FitsEachPhotoIntoTheBox)
{
    const BatchResult r = run(QStringList{"-o", out(), "-f", "jpg", "--size", "1024x768"} + photos());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3/3 image(s) are converted.\n"));
    EXPECT_EQ(sizeOf(out("land.jpg")), QSize(1024, 768));
    EXPECT_EQ(sizeOf(out("port.jpg")), QSize(576, 768));
    EXPECT_EQ(sizeOf(out("wide.jpg")), QSize(1023, 575));
}

TEST_F(BatchRun, PadsEveryPhotoToTheBox)
{
    const BatchResult r = run(QStringList{"-o", out(), "--size", "1024x768", "--rule", "pad", "-q"} + photos());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    for (const char *name : {"land.jpg", "port.jpg", "wide.jpg"})
        EXPECT_EQ(sizeOf(out(QLatin1String(name))), QSize(1024, 768)) << name;
}

TEST_F(BatchRun, OneDocumentOfEveryPhoto)
{
    const BatchResult tif = run(QStringList{"-o", out(), "-f", "tif", "--size", "1024x768", "--one-document", "Album"} + photos());
    EXPECT_EQ(tif.exitCode, 0) << tif.err.toStdString();
    EXPECT_EQ(tif.out, QStringLiteral("1/1 image(s) are converted.\n"));
    QProcess tiffinfo;
    tiffinfo.start(QStringLiteral("tiffinfo"), {out("Album.tif")});
    tiffinfo.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(tiffinfo.readAllStandardOutput()).count(QStringLiteral("TIFF Directory")), 3);

    const BatchResult pdf = run(QStringList{"-o", out(), "-f", "pdf", "--one-document", "Album"} + photos());
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {out("Album.pdf")});
    pdfinfo.waitForFinished(60000);
    EXPECT_EQ(pdfinfo.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

TEST_F(BatchRun, AFolderWithBrokenAndMissingFilesConvertsTheGoodOnes)
{
    const QString folder = out_.path() + QStringLiteral("/mixed");
    ASSERT_TRUE(ForceFolders(folder + QStringLiteral("/sub")));
    QFile::copy(photos()[2], folder + QStringLiteral("/good.jpg"));
    QFile::copy(photos()[0], folder + QStringLiteral("/sub/deep.jpg"));
    WriteTestFile(folder + QStringLiteral("/broken.jpg"), "not a picture");
    WriteTestFile(folder + QStringLiteral("/truncated.png"), ReadTestFile(CorpusPath(QStringLiteral("png-suite/basn2c08.png"))).left(60));
    const BatchResult r = run({"-o", out(), "-f", "png", "--percent", "10", folder, folder + QStringLiteral("/missing.jpg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Can not open file:") + folder + QStringLiteral("/broken.jpg"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Source file does't exist.Skip all?"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("truncated.png"))) << r.err.toStdString();
    EXPECT_EQ(FolderEntries(out()), QStringList{"good.png"}) << "no partial file, nothing from sub-folders";

    const BatchResult recursive = run({"-o", out(), "-f", "png", "--percent", "10", "-r", "-q", folder + QStringLiteral("/sub")});
    EXPECT_EQ(recursive.exitCode, 0) << recursive.err.toStdString();
    EXPECT_TRUE(FolderEntries(out()).contains(QStringLiteral("deep.png")));
}

TEST_F(BatchRun, UsageErrorsExitWithTwo)
{
    const BatchResult r = run({"-o", out(), "--quality", "abc", photos()[0]});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--quality")));
    const BatchResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("EXIT STATUS")));
}

TEST_F(BatchRun, ACancellingConflictAnswerExitsWithThree)
{
    ASSERT_EQ(run(QStringList{"-o", out(), "-q", photos()[0]}).exitCode, 0);
    const BatchResult again = run(QStringList{"-o", out(), "--on-conflict", "cancel", photos()[0]});
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_EQ(FolderEntries(out()), QStringList{"land.jpg"});
}

} // namespace
