/*
 * Runs TQxImageManager::ConvertImages on per-file jobs built in a temporary folder with in/ and
 * out/ subfolders, then checks which outputs appear, what the returned counts say and what the
 * fake prompts recorded. The fixture installs its own resize manager for each test, writes pattern
 * pictures or multi-page animations as sources, and builds a TConvertInfo whose format info points
 * at one of its own members. The engine is built on the fixture's FakePrompts, so every message,
 * conflict, progress step and cancel passes through prompts_. Tests preset its answers before the
 * job and read its records afterwards.
 */
#include "engine/TQxImageManager.h"

#include "imaging/io/ImageIO.h"
#include "imaging/resize/TQxResizeManager.h"
#include "support/FakePrompts.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class PerFileJob : public ::testing::Test {
protected:
    // Paths under the temporary folder; out(QString()) yields the out folder itself with a
    // trailing slash, which is what FolderEntries is given.
    QString in(const QString &name) const { return dir_.path() + QStringLiteral("/in/") + name; }
    QString out(const QString &name) const { return dir_.path() + QStringLiteral("/out/") + name; }

    void SetUp() override
    {
        // Both folders must exist before any source is saved or output written; ASSERT inside
        // SetUp stops the test if either cannot be made.
        ASSERT_TRUE(ForceFolders(dir_.path() + QStringLiteral("/in")));
        ASSERT_TRUE(ForceFolders(dir_.path() + QStringLiteral("/out")));
        // Installed for each test and cleared in TearDown, so the installed pointer never outlives
        // resize_, which is destroyed with the fixture.
        SetResizeManagerInstance(&resize_);
    }
    void TearDown() override { SetResizeManagerInstance(nullptr); }

    // Saves a test pattern, 40 x 30 unless a size is given, and returns its path; a failed save is
    // reported but the path is still returned.
    QString picture(const QString &name, QSize size = QSize(40, 30))
    {
        WorkImage image;
        image.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_RGB32);
        IOContext context;
        EXPECT_TRUE(SaveImageFile(in(name), image, context).ok());
        return in(name);
    }
    // Writes a document of `frames` pages of 20 x 10, page k filled with red k * 80 so
    // neighbouring frames differ; finish closes the document before the path is handed out.
    QString animation(const QString &name, int frames)
    {
        std::unique_ptr<DocumentFile> document;
        EXPECT_TRUE(DocumentFile::create(in(name), IOParams{}, document).ok());
        IOContext context;
        for (int k = 0; k < frames; ++k) {
            WorkImage frame;
            frame.Bitmap = QImage(20, 10, QImage::Format_RGB32);
            frame.Bitmap.fill(qRgb(k * 80, 0, 0));
            EXPECT_TRUE(document->addPage(frame, context).ok());
        }
        EXPECT_TRUE(document->finish(context).ok());
        return in(name);
    }
    // One destination per source and ImageCount taken from the source count; PFormatInfo points at
    // png_ for ifPng and at jpg_ for any other format, so the returned info is only usable while
    // the fixture lives.
    TConvertInfo job(const QStringList &sources, const QStringList &destinations, TImageFormat format = ifPng)
    {
        TConvertInfo info;
        info.SrcFiles = sources;
        info.DesFiles = destinations;
        info.ImageCount = int(sources.size());
        info.Format = format;
        info.PFormatInfo = format == ifPng ? &png_ : &jpg_;
        return info;
    }

    QTemporaryDir dir_;
    TQxResizeManager resize_;
    const TFormatInfo png_ = TPngFormatInfo{};
    const TFormatInfo jpg_ = TJpgFormatInfo{};
    // Declared before engine_, and members are built in declaration order, so prompts_ already
    // exists when engine_ is constructed with a reference to it.
    FakePrompts prompts_;
    TQxImageManager engine_{prompts_};
};

// The destination "skip" passes b.png over: only a.png and c.png are written and counted, yet
// Total still reports all three sources and the progress dialog ends closed.
TEST_F(PerFileJob, SkipEntriesAreNeitherWrittenNorCounted)
{
    const TConvertInfo info = job({picture("a.png"), picture("b.png"), picture("c.png")},
                                  {out("a.png"), QStringLiteral("skip"), out("c.png")});
    const TConvertReturnInfo result = engine_.ConvertImages(info);
    EXPECT_EQ(result.Converted, 2);
    EXPECT_EQ(result.Total, 3);
    // steps matches the two written files, while progressCount matches the three sources, skipped
    // one included.
    EXPECT_EQ(prompts_.steps, 2);
    EXPECT_EQ(prompts_.progressCount, 3);
    ASSERT_EQ(prompts_.progressKind, ProgressKind::Converting);
    EXPECT_EQ(ProgressTitle(*prompts_.progressKind), QStringLiteral("Converting..."));
    EXPECT_FALSE(prompts_.progressOpen);
    EXPECT_EQ(FolderEntries(out(QString())), (QStringList{"a.png", "c.png"}));
}

TEST_F(PerFileJob, EveryFrameOfAnAnimationGetsAFile)
{
    const QString anim = animation("anim.gif", 3);
    EXPECT_EQ(engine_.ConvertImages(job({anim}, {out("anim.png")})).Converted, 1);
    EXPECT_EQ(FolderEntries(out(QString())), (QStringList{"anim(1).png", "anim(2).png", "anim.png"}));

    // When the destination existed before, every frame is numbered and the old file stays.
    QTemporaryDir again;
    // With a file already at the destination, numbering starts at (0): the three frames become
    // anim(0) to anim(2) and the old anim.png keeps its content.
    const QString existing = again.path() + QStringLiteral("/anim.png");
    WriteTestFile(existing, "old");
    EXPECT_EQ(engine_.ConvertImages(job({anim}, {existing})).Converted, 1);
    EXPECT_EQ(FolderEntries(again.path()), (QStringList{"anim(0).png", "anim(1).png", "anim(2).png", "anim.png"}));
    EXPECT_EQ(ReadTestFile(existing), QByteArray("old"));
}

TEST_F(PerFileJob, FilesThatCannotBeOpenedOrCreatedAreReportedAndPassedOver)
{
    WriteTestFile(in("broken.jpg"), "not a picture");
    const TConvertInfo info = job({in("broken.jpg"), picture("ok.png"), picture("late.png")},
                                  {out("broken.png"), out("ok.png"), QStringLiteral("/proc/self/late.png")});
    const TConvertReturnInfo result = engine_.ConvertImages(info);
    EXPECT_EQ(result.Converted, 1);
    EXPECT_EQ(result.Total, 3);
    ASSERT_EQ(prompts_.messages.size(), 2);
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Can not open file:") + in("broken.jpg"));
    EXPECT_EQ(prompts_.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(prompts_.messages[0].buttons, MessageButtons(MessageButton::OK));
    EXPECT_EQ(prompts_.messages[1].text, QStringLiteral("Can not create file:/proc/self/late.png"));
    EXPECT_EQ(FolderEntries(out(QString())), QStringList{"ok.png"});
}

// With cancelAfterSteps at 3, three files are on disk but the count is 2: the source during which
// Cancel arrives is written yet not counted, and sources 4 and 5 are never reached.
TEST_F(PerFileJob, CancelAfterAWrittenSourceEndsTheJobWithoutCountingIt)
{
    QStringList sources, destinations;
    for (const char *name : {"1.png", "2.png", "3.png", "4.png", "5.png"}) {
        sources << picture(QString::fromLatin1(name));
        destinations << out(QString::fromLatin1(name));
    }
    prompts_.cancelAfterSteps = 3;
    const TConvertReturnInfo result = engine_.ConvertImages(job(sources, destinations));
    EXPECT_EQ(result.Converted, 2);
    EXPECT_EQ(FolderEntries(out(QString())), (QStringList{"1.png", "2.png", "3.png"})) << "the third is whole on disk";
}

// gone.png is never written to in/, so that source is missing; answering OK to the one question
// skips it and the other two convert, while Total still counts three.
TEST_F(PerFileJob, AMissingSourceIsAskedAboutOnceBeforeTheJob)
{
    const TConvertInfo info = job({picture("a.png"), in("gone.png"), picture("c.png")},
                                  {out("a.png"), out("gone.png"), out("c.png")});
    prompts_.messageAnswers = {MessageButton::OK};
    const TConvertReturnInfo result = engine_.ConvertImages(info);
    EXPECT_EQ(result.Converted, 2);
    EXPECT_EQ(result.Total, 3);
    ASSERT_EQ(prompts_.messages.size(), 1);
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Source file does't exist.Skip all?"));
    EXPECT_EQ(FolderEntries(out(QString())), (QStringList{"a.png", "c.png"}));
}

// A stretch to 10000 x 50 raises the size question before anything is written; answering Cancel to
// that single message leaves the out folder empty and the count at 0.
TEST_F(PerFileJob, TheSizeGuardEndsTheJobOnCancel)
{
    TBySizeInfo size;
    size.Width = 10000;
    size.Height = 50;
    size.Rule = rrStretch;
    TResizeInfo request;
    request.PInfo = size;
    TConvertInfo info = job({picture("a.png"), picture("b.png")}, {out("a.png"), out("b.png")});
    info.PSizeInfo = &request;
    prompts_.messageAnswers = {MessageButton::Cancel};
    const TConvertReturnInfo result = engine_.ConvertImages(info);
    EXPECT_EQ(result.Converted, 0);
    EXPECT_EQ(prompts_.messages.size(), 1);
    EXPECT_TRUE(FolderEntries(out(QString())).isEmpty());
}

// InOneDoc with no destination names stops at the empty-name warning with both counts at 0.
TEST_F(PerFileJob, ASingleDocumentWithoutANameWritesNothing)
{
    TConvertInfo info = job({picture("a.png")}, {});
    info.InOneDoc = true;
    const TConvertReturnInfo result = engine_.ConvertImages(info);
    EXPECT_EQ(result.Converted, 0);
    EXPECT_EQ(result.Total, 0);
    ASSERT_EQ(prompts_.messages.size(), 1);
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("File name can't be empty"));
    EXPECT_EQ(prompts_.messages[0].icon, MessageIcon::Warning);
}

// Frame names beside the destination are settled like every other output name: a user's file or
// another output of the job that holds the name is never written over unasked.
TEST_F(PerFileJob, FrameNamesNeverReplaceFilesUnasked)
{
    // anim(1).png already holds a user's file; answering caSkip to the single FileExists conflict
    // leaves it untouched, while anim.png and anim(2).png are still written and the source counts
    // as converted.
    const QString anim = animation("anim.gif", 3);
    WriteTestFile(out("anim(1).png"), "the user's");
    prompts_.conflictAnswers = {{caSkip, false}};
    EXPECT_EQ(engine_.ConvertImages(job({anim}, {out("anim.png")})).Converted, 1);
    EXPECT_EQ(ReadTestFile(out("anim(1).png")), QByteArray("the user's"));
    EXPECT_EQ(FolderEntries(out(QString())), (QStringList{"anim(1).png", "anim(2).png", "anim.png"}));
    ASSERT_EQ(prompts_.conflicts.size(), 1);
    EXPECT_EQ(prompts_.conflicts[0].kind, NameConflict::FileExists);
    EXPECT_EQ(prompts_.conflicts[0].fileName, out("anim(1).png"));

    // Another source of the same job is to be written as anim(1).png: the frame is renamed.
    QTemporaryDir second;
    // other is a 40 x 30 source listed before anim whose own output is anim(1).png, so the frame
    // name collides inside the job; caRename moves the frame to anim(1)_001.png and the 40 x 30
    // output keeps the name.
    const QString other = picture("anim(1).png");
    const QString folder = second.path() + u'/';
    // Cleared so the assertion below sees only the second job's conflict.
    prompts_.conflicts.clear();
    prompts_.conflictAnswers = {{caRename, false}};
    EXPECT_EQ(engine_.ConvertImages(job({other, anim}, {folder + "anim(1).png", folder + "anim.png"})).Converted, 2);
    EXPECT_EQ(FolderEntries(second.path()), (QStringList{"anim(1).png", "anim(1)_001.png", "anim(2).png", "anim.png"}));
    ASSERT_EQ(prompts_.conflicts.size(), 1);
    EXPECT_EQ(prompts_.conflicts[0].kind, NameConflict::InJobList);
    WorkImage first;
    ASSERT_TRUE(LoadForTest(folder + "anim(1).png", first).ok());
    EXPECT_EQ(first.Bitmap.size(), QSize(40, 30)) << "the other source's output stays";
}

// Cancel pressed while a source of many frames is read ends the job at once, not after every
// remaining frame was tried.
TEST_F(PerFileJob, CancelStopsAManyFrameSourceAtOnce)
{
    // A 300-frame source with cancelAtEvent = 12: nothing is counted, the events stay under 100
    // and fewer than 20 frame files reach the out folder.
    const QString anim = animation("long.gif", 300);
    prompts_.cancelAtEvent = 12;
    const TConvertReturnInfo result = engine_.ConvertImages(job({anim}, {out("long.png")}));
    EXPECT_EQ(result.Converted, 0);
    // One frame's load and save let the interface breathe a few dozen times at most; the 300
    // frames would take thousands.
    EXPECT_LT(prompts_.events, 100) << "the engine went on reading frames after Cancel";
    // Fewer than 20 files shows reading stopped far short of the 300 frames.
    EXPECT_LT(FolderEntries(out(QString())).size(), 20);
}

} // namespace
