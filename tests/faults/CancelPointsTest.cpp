// Cancel pressed at every point of a job: before and during a load, during a save, between
// sources. Whatever the point, outputs on disk are whole, a source is counted only when it was
// written before Cancel, and a single document holds the pages written so far.
#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>

namespace {

// A whole PDF by an independent reader.
bool pdfinfoReads(const QString &path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    return pdfinfo.waitForFinished(60000) && pdfinfo.exitStatus() == QProcess::NormalExit && pdfinfo.exitCode() == 0;
}

// Job inputs, made once: photos large enough that loads and saves report progress, and a
// two-frame animation.
class CancelPoints : public JobFixture {
protected:
    QStringList sources()
    {
        return {picture("a.jpg", QSize(60, 40)), picture("b.png", QSize(40, 60)), picture("c.jpg", QSize(32, 24))};
    }
    // Runs the job once without Cancel and returns how many times the engine let the user
    // interface breathe: every one of those is a point where Cancel can be pressed.
    int eventsOfAWholeRun(const TConvertInfo &info)
    {
        FakePrompts prompts;
        TQxImageManager engine(prompts);
        engine.ConvertImages(info);
        clearOutputs();
        return prompts.events;
    }
    struct CancelledRun {
        TConvertReturnInfo result;
        QStringList written;
    };
    // Runs the job with Cancel pressed at the given point; the outputs stay for the caller.
    CancelledRun cancelAt(const TConvertInfo &info, int point)
    {
        FakePrompts prompts;
        prompts.cancelAtEvent = point;
        TQxImageManager engine(prompts);
        const TConvertReturnInfo result = engine.ConvertImages(info);
        EXPECT_FALSE(prompts.progressOpen);
        return {result, FolderEntries(out(QString()))};
    }
    void clearOutputs()
    {
        QDir(out(QString())).removeRecursively();
        ASSERT_TRUE(ForceFolders(out(QString())));
    }

    TPngFormatInfo png_;
    TTiffFormatInfo tiff_;
    TPdfFormatInfo pdf_;
    TGifFormatInfo gif_;
};

TEST_F(CancelPoints, PerFileJobCountsOnlyWhatWasWrittenBeforeCancel)
{
    const TConvertInfo info = perFileJob(sources(), png_);
    const int points = eventsOfAWholeRun(info);
    ASSERT_GT(points, 3);
    for (int point = 1; point <= points; ++point) {
        SCOPED_TRACE(point);
        const auto [result, written] = cancelAt(info, point);
        for (const QString &name : written)
            EXPECT_TRUE(ReadWithImageMagick(out(name)).ok) << name.toStdString();
        // The source being written when Cancel came is finished on disk but not counted.
        EXPECT_TRUE(result.Converted == written.size() || result.Converted == written.size() - 1)
            << result.Converted << " counted, " << written.size() << " written";
        EXPECT_EQ(result.Total, 3);
        clearOutputs();
    }
}

TEST_F(CancelPoints, ADocumentHoldsThePagesWrittenBeforeCancel)
{
    struct Case {
        const char *name;
        TImageFormat format;
        TFormatInfo record;
    };
    for (const Case &c : {Case{"tiff", ifTiff, tiff_}, Case{"pdf", ifPdf, pdf_}, Case{"gif", ifGif, gif_}}) {
        SCOPED_TRACE(c.name);
        const TConvertInfo info = documentJob(sources(), c.record);
        const int points = eventsOfAWholeRun(info);
        for (int point = 1; point <= points; ++point) {
            SCOPED_TRACE(point);
            const auto [result, written] = cancelAt(info, point);
            // The document alone, whole, or nothing when Cancel came before its first page.
            EXPECT_LE(written.size(), 1);
            for (const QString &name : written) {
                EXPECT_EQ(name, QStringLiteral("Album.") + GetFormatExt(c.format));
                // Debian's ImageMagick policy blocks PDF, so PDFs go to pdfinfo.
                EXPECT_TRUE(c.format == ifPdf ? pdfinfoReads(out(name)) : ReadWithImageMagick(out(name)).ok);
            }
            EXPECT_EQ(result.Total, 0) << "a cancelled document job reports no total";
            clearOutputs();
        }
    }
}

} // namespace
