#include "engine/TQxImageManager.h"

#include "imaging/io/ImageIO.h"
#include "imaging/resize/TQxResizeManager.h"
#include "support/FakePrompts.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tiffio.h>

namespace {

class DocumentJob : public ::testing::Test {
protected:
    void SetUp() override { SetResizeManagerInstance(&resize_); }
    void TearDown() override { SetResizeManagerInstance(nullptr); }

    QString picture(const QString &name, QImage::Format format = QImage::Format_RGB32)
    {
        WorkImage image;
        image.Bitmap = TestPattern(60, 40, format);
        IOContext context;
        const QString path = dir_.path() + u'/' + name;
        EXPECT_TRUE(SaveImageFile(path, image, context).ok());
        return path;
    }
    QString threePageTiff()
    {
        std::unique_ptr<DocumentFile> document;
        const QString path = dir_.path() + QStringLiteral("/pages.tif");
        EXPECT_TRUE(DocumentFile::create(path, IOParams{}, document).ok());
        IOContext context;
        for (int k = 0; k < 3; ++k) {
            WorkImage page;
            page.Bitmap = QImage(30 + k, 20, QImage::Format_RGB32);
            page.Bitmap.fill(qRgb(0, k * 100, 0));
            EXPECT_TRUE(document->addPage(page, context).ok());
        }
        EXPECT_TRUE(document->finish(context).ok());
        return path;
    }
    TConvertInfo job(TImageFormat format, const QStringList &sources, const void *record)
    {
        TConvertInfo info;
        info.DesFolder = out_.path();
        info.EdtName = QStringLiteral("Album");
        info.SrcFiles = sources;
        info.ImageCount = int(sources.size());
        info.Format = format;
        info.InOneDoc = true;
        info.PFormatInfo = const_cast<void *>(record);
        return info;
    }
    static QString run(const char *program, const QStringList &arguments)
    {
        QProcess process;
        process.start(QString::fromLatin1(program), arguments);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir dir_, out_;
    TQxResizeManager resize_;
    FakePrompts prompts_;
    TQxImageManager engine_{prompts_};
};

TEST_F(DocumentJob, ThreeJpegsMakeOneThreePagePdf)
{
    TPdfFormatInfo pdf;
    const TConvertReturnInfo result =
        engine_.ConvertImages(job(ifPdf, {picture("a.jpg"), picture("b.jpg"), picture("c.jpg")}, &pdf));
    EXPECT_EQ(result.Converted, 1);
    EXPECT_EQ(result.Total, 1);
    EXPECT_EQ(FolderEntries(out_.path()), QStringList{QStringLiteral("Album.pdf")});
    EXPECT_TRUE(run("pdfinfo", {out_.path() + QStringLiteral("/Album.pdf")}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

TEST_F(DocumentJob, AThreePageTiffSourceGivesPagesZeroToTwo)
{
    TTiffFormatInfo tiff;
    WriteTestFile(dir_.path() + QStringLiteral("/broken.jpg"), "not a picture");
    const TConvertReturnInfo result =
        engine_.ConvertImages(job(ifTiff, {dir_.path() + QStringLiteral("/broken.jpg"), threePageTiff()}, &tiff));
    EXPECT_EQ(result.Converted, 1);
    TIFF *tif = TIFFOpen((out_.path() + QStringLiteral("/Album.tif")).toUtf8().constData(), "r");
    ASSERT_NE(tif, nullptr);
    QList<int> widths;
    do {
        uint32_t width = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        widths << int(width);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    EXPECT_EQ(widths, (QList<int>{30, 31, 32})) << "the unreadable first source leaves page 0 to the next";
    ASSERT_EQ(prompts_.messages.size(), 1);
    EXPECT_TRUE(prompts_.messages[0].text.startsWith(QStringLiteral("Can not open file:")));
}

TEST_F(DocumentJob, AnExistingDocumentIsRenamedOrReplacedWhole)
{
    TPdfFormatInfo pdf;
    WriteTestFile(out_.path() + QStringLiteral("/Album.pdf"), "old");
    prompts_.conflictAnswers = {{caRename, false}};
    EXPECT_EQ(engine_.ConvertImages(job(ifPdf, {picture("a.jpg")}, &pdf)).Converted, 1);
    EXPECT_EQ(FolderEntries(out_.path()), (QStringList{"Album.pdf", "Album_001.pdf"}));
    ASSERT_EQ(prompts_.conflicts.size(), 1);
    EXPECT_EQ(prompts_.conflicts[0].tip, QStringLiteral("The file already exists"));
    EXPECT_FALSE(prompts_.conflicts[0].showApplyToAll);

    prompts_.conflictAnswers = {{caOverwrite, false}};
    EXPECT_EQ(engine_.ConvertImages(job(ifPdf, {picture("a.jpg")}, &pdf)).Converted, 1);
    EXPECT_NE(ReadTestFile(out_.path() + QStringLiteral("/Album.pdf")), QByteArray("old"));

    prompts_.conflictAnswers = {{caSkip, false}};
    const TConvertReturnInfo skipped = engine_.ConvertImages(job(ifPdf, {picture("a.jpg")}, &pdf));
    EXPECT_EQ(skipped.Converted, 0);
    EXPECT_EQ(skipped.Total, 0);
}

TEST_F(DocumentJob, AnAnimatedGifTakesEveryFrameAndTheDelay)
{
    TGifFormatInfo gif;
    gif.DelayTime = 15;
    const TConvertReturnInfo result = engine_.ConvertImages(job(ifGif, {picture("a.png"), picture("b.png")}, &gif));
    EXPECT_EQ(result.Converted, 1);
    const QString info = run("identify", {QStringLiteral("-format"), QStringLiteral("%T "), out_.path() + QStringLiteral("/Album.gif")});
    EXPECT_EQ(info.trimmed(), QStringLiteral("15 15"));
}

TEST_F(DocumentJob, CancelKeepsThePagesWrittenAndReportsNoTotal)
{
    TTiffFormatInfo tiff;
    prompts_.cancelAfterSteps = 2;
    const TConvertReturnInfo result =
        engine_.ConvertImages(job(ifTiff, {picture("a.png"), picture("b.png"), picture("c.png"), picture("d.png")}, &tiff));
    EXPECT_EQ(result.Converted, 1);
    EXPECT_EQ(result.Total, 0);
    EXPECT_TRUE(run("tiffinfo", {out_.path() + QStringLiteral("/Album.tif")}).count(QStringLiteral("TIFF Directory")) == 2);
}

} // namespace
