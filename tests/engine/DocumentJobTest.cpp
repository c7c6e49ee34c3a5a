/*
 * Tests document jobs, in which InOneDoc gathers the pages of every readable source into one PDF,
 * TIFF or GIF named after EdtName in the output folder. Each test builds its sources in one
 * temporary folder, runs the shared engine_ and inspects the result with libtiff or the external
 * pdfinfo, tiffinfo and identify programs. The fixture installs a resize manager before each test
 * and clears it afterwards. The format records of the jobs are kept in a deque so that the pointer
 * each job holds stays valid. Cases cover conflicts with an existing document, cancelling,
 * vanishing and unreadable sources, GIF frame sizes and delays.
 */
#include "engine/TQxImageManager.h"

#include "imaging/io/ImageIO.h"
#include "imaging/resize/TQxResizeManager.h"
#include "support/FakePrompts.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <deque>

#include <tiffio.h>

namespace {

class DocumentJob : public ::testing::Test {
protected:
    // The engine's document jobs find the resize service through this global; TearDown resets it
    // to null so the next test starts without one.
    void SetUp() override { SetResizeManagerInstance(&resize_); }
    void TearDown() override { SetResizeManagerInstance(nullptr); }

    // Saves a 60 x 40 test pattern in the given pixel format under name in the source folder and
    // returns the path.
    QString picture(const QString &name, QImage::Format format = QImage::Format_RGB32)
    {
        WorkImage image;
        image.Bitmap = TestPattern(60, 40, format);
        IOContext context;
        const QString path = dir_.path() + u'/' + name;
        EXPECT_TRUE(SaveImageFile(path, image, context).ok());
        return path;
    }
    // A TIFF of `count` pages, page k (30 + k) x 20 pixels.
    QString multiPageTiff(int count = 3)
    {
        // The TIFF is written with the same DocumentFile interface the engine uses for its
        // documents.
        std::unique_ptr<DocumentFile> document;
        const QString path = dir_.path() + QStringLiteral("/pages.tif");
        EXPECT_TRUE(DocumentFile::create(path, IOParams{}, document).ok());
        IOContext context;
        for (int k = 0; k < count; ++k) {
            WorkImage page;
            // Widths 30, 31, 32 and so on make each page recognisable by its width alone.
            page.Bitmap = QImage(30 + k, 20, QImage::Format_RGB32);
            // The green level cycles through 0, 100, 200 every three pages.
            page.Bitmap.fill(qRgb(0, k % 3 * 100, 0));
            EXPECT_TRUE(document->addPage(page, context).ok());
        }
        EXPECT_TRUE(document->finish(context).ok());
        return path;
    }
    // With DesFolder out_ and EdtName "Album", the document is expected as Album.pdf, Album.tif or
    // Album.gif; ImageCount equals the number of sources, including unreadable ones.
    TConvertInfo job(TImageFormat format, const QStringList &sources, const TFormatInfo &record)
    {
        TConvertInfo info;
        info.DesFolder = out_.path();
        info.EdtName = QStringLiteral("Album");
        info.SrcFiles = sources;
        info.ImageCount = int(sources.size());
        info.Format = format;
        info.InOneDoc = true;
        // A deque never moves its earlier elements when it grows, so PFormatInfo of a job built
        // earlier stays valid while later jobs are built.
        info.PFormatInfo = &records_.emplace_back(record);
        return info;
    }
    // Starts an external program, waits up to 60 seconds and returns its standard output, which is
    // empty if the program could not start.
    static QString run(const char *program, const QStringList &arguments)
    {
        QProcess process;
        process.start(QString::fromLatin1(program), arguments);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir dir_, out_;
    std::deque<TFormatInfo> records_; // the jobs' format records, where their addresses stay put
    TQxResizeManager resize_;
    FakePrompts prompts_;
    // Declared after prompts_, so the members are initialised in that order and the engine
    // receives prompts that have already been constructed.
    TQxImageManager engine_{prompts_};
};

TEST_F(DocumentJob, ThreeJpegsMakeOneThreePagePdf)
{
    TPdfFormatInfo pdf;
    const TConvertReturnInfo result =
        engine_.ConvertImages(job(ifPdf, {picture("a.jpg"), picture("b.jpg"), picture("c.jpg")}, pdf));
    // Both counts refer to the single document, not to the three sources.
    EXPECT_EQ(result.Converted, 1);
    EXPECT_EQ(result.Total, 1);
    EXPECT_EQ(FolderEntries(out_.path()), QStringList{QStringLiteral("Album.pdf")});
    // pdfinfo prints a "Pages:" line; the regular expression requires the count to be exactly 3.
    EXPECT_TRUE(run("pdfinfo", {out_.path() + QStringLiteral("/Album.pdf")}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

TEST_F(DocumentJob, AThreePageTiffSourceGivesPagesZeroToTwo)
{
    TTiffFormatInfo tiff;
    WriteTestFile(dir_.path() + QStringLiteral("/broken.jpg"), "not a picture");
    const TConvertReturnInfo result =
        engine_.ConvertImages(job(ifTiff, {dir_.path() + QStringLiteral("/broken.jpg"), multiPageTiff()}, tiff));
    EXPECT_EQ(result.Converted, 1);
    TIFF *tif = TIFFOpen((out_.path() + QStringLiteral("/Album.tif")).toUtf8().constData(), "r");
    ASSERT_NE(tif, nullptr);
    QList<int> widths;
    // do-while reads the current directory before advancing, so the first page is counted too;
    // TIFFReadDirectory returns 0 after the last page.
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
    // Answering Rename keeps the old file and writes the new document as Album_001.pdf.
    prompts_.conflictAnswers = {{caRename, false}};
    EXPECT_EQ(engine_.ConvertImages(job(ifPdf, {picture("a.jpg")}, pdf)).Converted, 1);
    EXPECT_EQ(FolderEntries(out_.path()), (QStringList{"Album.pdf", "Album_001.pdf"}));
    ASSERT_EQ(prompts_.conflicts.size(), 1);
    EXPECT_EQ(prompts_.conflicts[0].tip, QStringLiteral("The file already exists"));
    // A document job has only one output, so the conflict dialog offers no apply-to-all.
    EXPECT_FALSE(prompts_.conflicts[0].showApplyToAll);

    prompts_.conflictAnswers = {{caOverwrite, false}};
    EXPECT_EQ(engine_.ConvertImages(job(ifPdf, {picture("a.jpg")}, pdf)).Converted, 1);
    EXPECT_NE(ReadTestFile(out_.path() + QStringLiteral("/Album.pdf")), QByteArray("old"));

    prompts_.conflictAnswers = {{caSkip, false}};
    const TConvertReturnInfo skipped = engine_.ConvertImages(job(ifPdf, {picture("a.jpg")}, pdf));
    EXPECT_EQ(skipped.Converted, 0);
    // A skipped document is counted neither as converted nor in the total.
    EXPECT_EQ(skipped.Total, 0);
}

TEST_F(DocumentJob, AnAnimatedGifTakesEveryFrameAndTheDelay)
{
    TGifFormatInfo gif;
    gif.DelayTime = 15;
    const TConvertReturnInfo result = engine_.ConvertImages(job(ifGif, {picture("a.png"), picture("b.png")}, gif));
    EXPECT_EQ(result.Converted, 1);
    // identify's %T prints each frame's delay, so two frames with a delay of 15 give "15 15".
    const QString info = run("identify", {QStringLiteral("-format"), QStringLiteral("%T "), out_.path() + QStringLiteral("/Album.gif")});
    EXPECT_EQ(info.trimmed(), QStringLiteral("15 15"));
}

TEST_F(DocumentJob, CancelKeepsThePagesWrittenAndReportsNoTotal)
{
    TTiffFormatInfo tiff;
    // Cancelling after two steps leaves a document of two pages; it still counts as converted, but
    // a cancelled job reports a total of 0.
    prompts_.cancelAfterSteps = 2;
    const TConvertReturnInfo result =
        engine_.ConvertImages(job(ifTiff, {picture("a.png"), picture("b.png"), picture("c.png"), picture("d.png")}, tiff));
    EXPECT_EQ(result.Converted, 1);
    EXPECT_EQ(result.Total, 0);
    EXPECT_TRUE(run("tiffinfo", {out_.path() + QStringLiteral("/Album.tif")}).count(QStringLiteral("TIFF Directory")) == 2);
}

// The pages of a document: tiffinfo's directories, pdfinfo's page count, ImageMagick's frames.
int pageCount(const QString &path)
{
    // Chooses the tool by extension. Anything other than .tif or .pdf goes to identify with the
    // format "x", which prints one x for each frame.
    QProcess process;
    if (path.endsWith(u".tif"))
        process.start(QStringLiteral("tiffinfo"), {path});
    else if (path.endsWith(u".pdf"))
        process.start(QStringLiteral("pdfinfo"), {path});
    else
        process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("x"), path});
    process.waitForFinished(60000);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    if (path.endsWith(u".tif"))
        return int(text.count(QStringLiteral("TIFF Directory")));
    if (path.endsWith(u".pdf"))
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text).captured(1).toInt();
    return int(text.count(u'x'));
}

struct DocumentFormat {
    TImageFormat format;
    const char *ext;
};
// The three document formats, each with the extension used to build the Album names.
const DocumentFormat kDocumentFormats[] = {{ifPdf, "pdf"}, {ifTiff, "tif"}, {ifGif, "gif"}};

// A job left before its end keeps the pages written so far, but never in place of the complete
// document it was to replace: that one stays as it was, byte for byte, and so does every other file.
TEST_F(DocumentJob, ADocumentLeftEarlyNeverReplacesTheOldOne)
{
    TPdfFormatInfo pdf;
    TTiffFormatInfo tiff;
    TGifFormatInfo gif;
    // Returns the record by value; job() then copies it into records_.
    const auto recordOf = [&](TImageFormat format) -> TFormatInfo {
        return format == ifPdf ? TFormatInfo(pdf) : format == ifTiff ? TFormatInfo(tiff) : TFormatInfo(gif);
    };
    const QStringList sources = {picture("a.png"), picture("b.png"), picture("c.png")};
    WriteTestFile(out_.path() + QStringLiteral("/keep.txt"), "not part of the job");

    // Cancel after the first source, or No when asked about a source that vanished during the job.
    enum class Stop { Cancel, MissingSource };
    for (const DocumentFormat &f : kDocumentFormats) {
        for (const Stop stop : {Stop::Cancel, Stop::MissingSource}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(f.ext), stop == Stop::Cancel ? "Cancel" : "missing source").toStdString());
            const QString old = out_.path() + QStringLiteral("/Album.") + QLatin1String(f.ext);
            const QString partial = out_.path() + QStringLiteral("/Album_001.") + QLatin1String(f.ext);
            // Clears the output folder except keep.txt, so each format and stop combination starts
            // from the same single file.
            for (const QString &entry : FolderEntries(out_.path()))
                if (entry != u"keep.txt")
                    RemovePath(out_.path() + u'/' + entry);
            prompts_ = FakePrompts{};
            // First a complete three-page document, whose bytes the interrupted job must leave
            // untouched.
            ASSERT_EQ(engine_.ConvertImages(job(f.format, sources, recordOf(f.format))).Converted, 1);
            const QByteArray complete = ReadTestFile(old);
            ASSERT_EQ(pageCount(old), 3);

            prompts_ = FakePrompts{};
            // The answer is Overwrite, yet the checks below expect the old Album to stay as it was
            // and the partial pages to end up in Album_001.
            prompts_.conflictAnswers = {{caOverwrite, false}};
            QStringList cut = sources;
            if (stop == Stop::Cancel) {
                prompts_.cancelAfterSteps = 1;
            } else {
                // The middle source is removed at event 1, and answering No to the missing-source
                // question ends the job after its first page.
                cut = {sources[0], picture("vanishing.png"), sources[2]};
                prompts_.onEvent = [&](int event) {
                    if (event == 1)
                        RemovePath(cut[1]);
                };
                prompts_.messageAnswers = {MessageButton::No};
            }
            engine_.ConvertImages(job(f.format, cut, recordOf(f.format)));

            EXPECT_EQ(ReadTestFile(old), complete);
            EXPECT_EQ(pageCount(partial), 1);
            EXPECT_EQ(ReadTestFile(out_.path() + QStringLiteral("/keep.txt")), QByteArray("not part of the job"));
            EXPECT_EQ(FolderEntries(out_.path()), (QStringList{QStringLiteral("Album.") + QLatin1String(f.ext),
                                                               QStringLiteral("Album_001.") + QLatin1String(f.ext),
                                                               QStringLiteral("keep.txt")}));
            ASSERT_FALSE(prompts_.messages.isEmpty());
            const QString told = prompts_.messages.last().text;
            // The last message names both the document left in place and the file that holds the
            // partial pages.
            EXPECT_TRUE(told.contains(old) && told.contains(partial)) << told.toStdString();
        }
    }
}

// Without one page to hold, no document is written and nothing is counted.
TEST_F(DocumentJob, ADocumentWithoutAReadableSourceIsNotWritten)
{
    TPdfFormatInfo pdf;
    TTiffFormatInfo tiff;
    TGifFormatInfo gif;
    const QString junk = dir_.path() + QStringLiteral("/junk.jpg");
    WriteTestFile(junk, "not a picture at all");
    // Runs each document format in turn with the same single unreadable source.
    for (const auto &[format, record] : {std::pair<TImageFormat, TFormatInfo>{ifPdf, pdf}, {ifTiff, tiff}, {ifGif, gif}}) {
        SCOPED_TRACE(int(format));
        const TConvertReturnInfo result = engine_.ConvertImages(job(format, {junk}, record));
        EXPECT_EQ(result.Converted, 0);
        // The source is counted in the total, but nothing is converted and the output folder stays
        // empty.
        EXPECT_EQ(result.Total, 1);
        EXPECT_TRUE(FolderEntries(out_.path()).isEmpty());
    }
}

// Frames of an animated GIF keep the size the pipeline gave them; the screen covers the largest.
TEST_F(DocumentJob, AnimatedGifFramesKeepTheirOwnSizes)
{
    TGifFormatInfo gif;
    WorkImage portrait, landscape;
    portrait.Bitmap = TestPattern(30, 40, QImage::Format_RGB32);
    landscape.Bitmap = TestPattern(60, 20, QImage::Format_RGB32);
    IOContext context;
    const QString first = dir_.path() + QStringLiteral("/portrait.png");
    const QString second = dir_.path() + QStringLiteral("/landscape.png");
    ASSERT_TRUE(SaveImageFile(first, portrait, context).ok());
    ASSERT_TRUE(SaveImageFile(second, landscape, context).ok());
    EXPECT_EQ(engine_.ConvertImages(job(ifGif, {first, second}, gif)).Converted, 1);
    // %W %H is the size of the GIF's screen and %w %h the size of each frame; a 60 x 40 screen
    // covers the widest frame (60) and the tallest (40).
    const QString sizes = run("identify", {QStringLiteral("-format"), QStringLiteral("%W %H %w %h;"),
                                           out_.path() + QStringLiteral("/Album.gif")});
    EXPECT_EQ(sizes, QStringLiteral("60 40 30 40;60 40 60 20;"));
}

// Cancel pressed while a source of many pages is read ends the document job at once.
TEST_F(DocumentJob, CancelStopsAManyPageSourceAtOnce)
{
    TTiffFormatInfo tiff;
    // 300 pages, so reading every one of them would raise far more interface events than the limit
    // checked below.
    const QString many = multiPageTiff(300);
    // Cancel is pressed at the 12th event, while the many-page source is still being read.
    prompts_.cancelAtEvent = 12;
    const TConvertReturnInfo result = engine_.ConvertImages(job(ifTiff, {many}, tiff));
    // A cancelled job reports no total.
    EXPECT_EQ(result.Total, 0);
    // One frame's load and save let the interface breathe a few dozen times at most; the 300
    // frames would take thousands.
    EXPECT_LT(prompts_.events, 100) << "the engine went on reading pages after Cancel";
}

} // namespace
