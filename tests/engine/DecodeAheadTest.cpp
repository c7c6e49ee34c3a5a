// Reading the next source ahead changes nothing the user can see: the same files, the same
// messages in the same order, the same counts, also when a source read ahead vanishes before its
// turn.
#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QThread>

namespace {

// Extends JobFixture's SetUp with an unreadable source and a two-frame animation, both written
// into the input folder before any test runs.
class DecodeAhead : public JobFixture {
protected:
    // A source that is no picture, and a two-frame animation.
    void SetUp() override
    {
        JobFixture::SetUp();
        // Text bytes under a .jpg name, so opening this file fails and the engine reports "Can not
        // open file:".
        WriteTestFile(in("broken.jpg"), "not a picture at all");
        std::unique_ptr<DocumentFile> animation;
        // The animation is built with DocumentFile, adding frames one by one; finish must succeed
        // for the file to be complete on disk.
        ASSERT_TRUE(DocumentFile::create(in("anim.gif"), IOParams{}, animation).ok());
        IOContext context;
        for (int k = 0; k < 2; ++k) {
            WorkImage frame;
            frame.Bitmap = TestPattern(24, 16, QImage::Format_RGB32);
            ASSERT_TRUE(animation->addPage(frame, context).ok());
        }
        ASSERT_TRUE(animation->finish(context).ok());
    }
};

TEST_F(DecodeAhead, TheJobLooksTheSameWithAndWithoutIt)
{
    // Seven sources, one for each path: plain pictures, an unreadable file, c.jpg that vanishes
    // before its turn, a multi-frame animation, and skipped.png, whose destination is kSkipEntry.
    const QStringList sources = {picture("a.jpg", QSize(300, 200)), in("broken.jpg"), picture("b.png"),
                                 picture("c.jpg", QSize(200, 300)), in("anim.gif"), picture("skipped.png"),
                                 picture("d.jpg")};
    TPngFormatInfo png;

    // Everything the user could observe from one run; the two runs are then compared field by
    // field.
    struct Run {
        TConvertReturnInfo result;
        QList<FakePrompts::Message> messages;
        QStringList failures;
        QStringList outputs;
        QList<QByteArray> bytes;
    };
    const auto run = [&](bool ahead) {
        // c.jpg is read ahead while b.png is written, then vanishes before its turn.
        const QByteArray c = ReadTestFile(in("c.jpg"));
        FakePrompts prompts;
        // The first answer goes to the unreadable-file message and the second to the
        // missing-source question, in the order asserted at the end of the test.
        prompts.messageAnswers = {MessageButton::OK, MessageButton::Yes};
        // Called at each event the engine reports. It does nothing until b.png has been written,
        // removes c.jpg after the pause, and returns early from then on because c.jpg no longer
        // exists.
        prompts.onEvent = [&](int) {
            if (!QFile::exists(out("b.png")) || !QFile::exists(in("c.jpg")))
                return;
            QThread::msleep(200); // time for the read ahead of c.jpg to take the file
            QFile::remove(in("c.jpg"));
        };
        TQxImageManager engine(prompts);
        engine.DecodeAhead = ahead;
        TConvertInfo info = perFileJob(sources, png);
        // Index 5 is skipped.png; marking its destination as kSkipEntry keeps it out of the count
        // of 4.
        info.DesFiles[5] = kSkipEntry;
        Run r;
        r.result = engine.ConvertImages(info);
        r.messages = prompts.messages;
        r.failures = prompts.failures;
        r.outputs = FolderEntries(out(QString()));
        for (const QString &name : r.outputs)
            r.bytes << ReadTestFile(out(name));
        // Empties and recreates the output folder and restores c.jpg, so that both runs see the
        // same starting state whichever goes first.
        QDir(out(QString())).removeRecursively();
        EXPECT_TRUE(ForceFolders(out(QString())));
        WriteTestFile(in("c.jpg"), c);
        return r;
    };
    const Run with = run(true);
    const Run without = run(false);

    EXPECT_EQ(with.result.Converted, without.result.Converted);
    // broken.jpg fails to open, c.jpg is gone before its turn and skipped.png is skipped; the
    // animation counts once, however many files its frames give.
    EXPECT_EQ(with.result.Converted, 4); // a, b, anim, d
    EXPECT_EQ(with.outputs, without.outputs);
    EXPECT_EQ(with.bytes, without.bytes) << "identical files";
    EXPECT_EQ(with.failures, without.failures);
    ASSERT_EQ(with.messages.size(), without.messages.size());
    for (int k = 0; k < with.messages.size(); ++k)
        EXPECT_EQ(with.messages[k].text, without.messages[k].text);
    // Only two messages: one for the unreadable file and one for the vanished source; the skipped
    // entry raises none.
    ASSERT_EQ(with.messages.size(), 2);
    EXPECT_EQ(with.messages[0].text, QStringLiteral("Can not open file:") + in("broken.jpg"));
    EXPECT_EQ(with.messages[1].text, QStringLiteral("Source file does not exist. Skip all?"));
}

// The same comparison for one document: every readable source becomes a page of a single TIFF, so
// Converted counts one document.
TEST_F(DecodeAhead, ADocumentLooksTheSameWithAndWithoutIt)
{
    const QStringList sources = {picture("a.jpg", QSize(300, 200)), in("broken.jpg"), in("anim.gif"),
                                 picture("b.png"), picture("c.jpg", QSize(200, 300))};
    TTiffFormatInfo tiff;
    struct Run {
        TConvertReturnInfo result;
        QList<FakePrompts::Message> messages;
        QStringList failures;
        QByteArray document;
    };
    const auto run = [&](bool ahead) {
        FakePrompts prompts;
        TQxImageManager engine(prompts);
        engine.DecodeAhead = ahead;
        Run r;
        r.result = engine.ConvertImages(documentJob(sources, tiff));
        r.messages = prompts.messages;
        r.failures = prompts.failures;
        // Removing Album.tif keeps the second run from meeting an existing document and a conflict
        // prompt that the first run never had.
        r.document = ReadTestFile(out(QStringLiteral("Album.tif")));
        QFile::remove(out(QStringLiteral("Album.tif")));
        return r;
    };
    const Run with = run(true);
    const Run without = run(false);

    EXPECT_EQ(with.result.Converted, 1);
    EXPECT_EQ(without.result.Converted, 1);
    EXPECT_FALSE(with.document.isEmpty());
    EXPECT_EQ(with.document, without.document) << "identical documents";
    EXPECT_EQ(with.failures, without.failures);
    ASSERT_EQ(with.messages.size(), 1);
    ASSERT_EQ(without.messages.size(), 1);
    EXPECT_EQ(with.messages[0].text, QStringLiteral("Can not open file:") + in("broken.jpg"));
    EXPECT_EQ(without.messages[0].text, with.messages[0].text);
}

} // namespace
