/*
 * Tests BuildOutputNames, which turns source paths into destination paths from the job's folder,
 * format, prefix rule, name text and suffix index. Name clashes within the list or with files on
 * disk are put to the fake prompts, whose queued answers decide between renaming with a counter,
 * overwriting, skipping and cancelling. In the returned list, "skip" marks a skipped source, and a
 * list shorter than the sources means naming stopped early. The clock is passed in as a function
 * returning a fixed moment, so date and time suffixes are the same on every run. SuffixPart's
 * counter and RenamePreview's pattern text are tested on their own.
 */
#include "engine/OutputNaming.h"

#include "support/FakePrompts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The caption is passed to BuildOutputNames and is expected back on every message it shows.
const QString kCaption = QStringLiteral("Velmoz Image Resizer");
// The fixed moment that the clock lambda in build() returns.
const QDateTime kFixedNow(QDate(2024, 3, 5), QTime(14, 7, 9));

class OutputNaming : public ::testing::Test {
protected:
    QStringList build(const QStringList &sources)
    {
        return BuildOutputNames(sources, job_, prompts_, kCaption, [] { return kFixedNow; });
    }
    QString out(const QString &name) const { return dir_.path() + u'/' + name; }
    void SetUp() override
    {
        // Outputs go to the temporary folder, and ifJpg gives every name the .jpg extension.
        job_.DesFolder = dir_.path();
        job_.Format = ifJpg;
    }

    QTemporaryDir dir_;
    TConvertInfo job_;
    FakePrompts prompts_;
};

// The suffix indices map to the parts the expected names show; the counter starts at 001 for each
// list, and empty text with a counter leaves the counter alone, without an underscore.
TEST_F(OutputNaming, PrefixAndSuffixRules)
{
    const struct {
        const char *name;
        qint32 prefix, suffix;
        const char *text;
        QStringList expected;
    } cases[] = {
        {"original, none", kPrefixOriginalName, 0, "", {"cat.jpg", "dog.jpg", "eel.jpg"}},
        {"text, counter", kPrefixText, 0, "Trip", {"Trip_001.jpg", "Trip_002.jpg", "Trip_003.jpg"}},
        {"empty text, counter", kPrefixText, 1, "", {"001.jpg", "002.jpg", "003.jpg"}},
        {"date", kPrefixOriginalName, 2, "", {"cat_2024.03.05.jpg", "dog_2024.03.05.jpg", "eel_2024.03.05.jpg"}},
        {"time", kPrefixOriginalName, 6, "", {"cat_14.07.09.jpg", "dog_14.07.09.jpg", "eel_14.07.09.jpg"}},
        {"year, month, day", kPrefixOriginalName, 3, "", {"cat_2024.jpg", "dog_2024.jpg", "eel_2024.jpg"}},
        {"second", kPrefixOriginalName, 9, "", {"cat_09.jpg", "dog_09.jpg", "eel_09.jpg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        job_.PreNameIdx = c.prefix;
        job_.sufNameIdx = c.suffix;
        job_.EdtName = QString::fromUtf8(c.text);
        QStringList expected;
        for (const QString &name : c.expected)
            expected << out(name);
        // The title is taken after either kind of separator, and the source's extension is
        // replaced by .jpg.
        EXPECT_EQ(build({QStringLiteral("/in/cat.png"), QStringLiteral("C:\\in\\dog.bmp"), QStringLiteral("/x/eel.tif")}),
                  expected);
        // The three titles differ, so no clash is ever put to the prompts.
        EXPECT_TRUE(prompts_.conflicts.isEmpty());
    }
}

TEST(SuffixPart, CountsWithAtLeastThreeDigits)
{
    const struct {
        int counter;
        const char *expected;
    } cases[] = {{1, "001"}, {9, "009"}, {10, "010"}, {99, "099"}, {100, "100"}, {1234, "1234"}};
    for (const auto &c : cases)
        EXPECT_EQ(SuffixPart(1, kPrefixOriginalName, c.counter, kFixedNow), QLatin1String(c.expected)) << c.counter;
    // Indices 0 and 10 add nothing to the name.
    EXPECT_EQ(SuffixPart(0, kPrefixOriginalName, 5, kFixedNow), QString());
    EXPECT_EQ(SuffixPart(10, kPrefixOriginalName, 5, kFixedNow), QString());
}

TEST_F(OutputNaming, AListClashIsRenamedOrSkipped)
{
    const QStringList sources{QStringLiteral("/a/x.jpg"), QStringLiteral("/b/x.jpg"), QStringLiteral("/c/X.jpg")};
    // The second x.jpg clashes with the first within the list and is renamed to x_001.jpg; X.jpg
    // differs only in letter case and gets its own name.
    prompts_.conflictAnswers = {{caRename, false}};
    EXPECT_EQ(build(sources), (QStringList{out("x.jpg"), out("x_001.jpg"), out("X.jpg")}));
    ASSERT_EQ(prompts_.conflicts.size(), 1) << "another letter case is no clash";
    EXPECT_EQ(prompts_.conflicts[0].tip, QStringLiteral("File already exists in conversion list"));
    EXPECT_EQ(prompts_.conflicts[0].fileName, out("x.jpg"));
    EXPECT_TRUE(prompts_.conflicts[0].showApplyToAll);
}

TEST_F(OutputNaming, ApplyToAllReusesTheAnswerForEveryLaterClash)
{
    WriteTestFile(out("a.jpg"), "old");
    WriteTestFile(out("b.jpg"), "old");
    // Skip with apply-to-all: a.jpg on disk raises the only prompt, and both b names, one clashing
    // on disk and one within the list, are skipped without asking again.
    prompts_.conflictAnswers = {{caSkip, true}};
    EXPECT_EQ(build({QStringLiteral("/in/a.png"), QStringLiteral("/in/b.png"), QStringLiteral("/2/b.png"),
                     QStringLiteral("/in/c.png")}),
              (QStringList{QStringLiteral("skip"), QStringLiteral("skip"), QStringLiteral("skip"), out("c.jpg")}));
    ASSERT_EQ(prompts_.conflicts.size(), 1);
    EXPECT_EQ(prompts_.conflicts[0].tip, QStringLiteral("The file already exists"));
}

TEST_F(OutputNaming, DiskClashesFollowTheAnswer)
{
    WriteTestFile(out("cat.jpg"), "old");
    const struct {
        TConflictAnswer answer;
        QStringList expected;
    } cases[] = {
        {caRename, {out("cat_001.jpg")}},
        {caOverwrite, {out("cat.jpg")}},
        {caSkip, {QStringLiteral("skip")}},
        {caCancel, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        prompts_.conflictAnswers = {{c.answer, false}};
        EXPECT_EQ(build({QStringLiteral("/in/cat.png")}), c.expected);
    }
}

TEST_F(OutputNaming, OverwritingAFileThatCannotBeOverwrittenAsks)
{
    WriteTestFile(out("cat.jpg"), "old");
    // A read-only file, so overwriting it fails; Yes then renames with a counter and No skips the
    // source.
    ASSERT_EQ(::chmod(out("cat.jpg").toUtf8().constData(), 0444), 0);
    for (const MessageButton reply : {MessageButton::Yes, MessageButton::No}) {
        prompts_ = FakePrompts{};
        prompts_.conflictAnswers = {{caOverwrite, false}};
        prompts_.messageAnswers = {reply};
        const QStringList names = build({QStringLiteral("/in/cat.png")});
        EXPECT_EQ(names, QStringList{reply == MessageButton::Yes ? out("cat_001.jpg") : QStringLiteral("skip")});
        ASSERT_EQ(prompts_.messages.size(), 1);
        EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Can't overwrite file \"") + out("cat.jpg") +
                                                 QStringLiteral("\"\r\nClick yes to rename this file, or no to skip this file"));
        EXPECT_EQ(prompts_.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(prompts_.messages[0].buttons, MessageButton::Yes | MessageButton::No);
    }
}

// Each case stops at the first unusable name and shows one message: "/in/photo" has no dot and so
// an empty title, leaving only a.png named; the text containing "/" leaves none.
TEST_F(OutputNaming, AnUnusableNameStopsTheNaming)
{
    const struct {
        const char *name;
        qint32 prefix, suffix; // suffix -1: none, so the text stands alone
        const char *text;
        QStringList sources;
        const char *message;
        int named;
    } cases[] = {
        {"no dot: empty title", kPrefixOriginalName, 0, "", {"/in/a.png", "/in/photo", "/in/c.png"}, "File name can't be empty.", 1},
        {"text with a separator", kPrefixText, -1, "../../etc/x", {"/in/a.png"}, "File name can't contain \"/\".", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts_ = FakePrompts{};
        job_.PreNameIdx = c.prefix;
        job_.sufNameIdx = c.suffix;
        job_.EdtName = QString::fromUtf8(c.text);
        EXPECT_EQ(build(c.sources).size(), c.named);
        ASSERT_EQ(prompts_.messages.size(), 1);
        EXPECT_EQ(prompts_.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts_.messages[0].caption, kCaption);
        EXPECT_EQ(prompts_.messages[0].icon, MessageIcon::Information);
        EXPECT_EQ(prompts_.messages[0].buttons, MessageButtons(MessageButton::Yes));
    }
}

TEST_F(OutputNaming, LongNamesAreCutToFitAFileName)
{
    job_.PreNameIdx = kPrefixText;
    job_.sufNameIdx = -1;
    // 300 characters that each take two bytes in UTF-8, far more than a file name can hold.
    job_.EdtName = QString(300, QChar(0x00E9)); // 600 bytes of UTF-8
    const QStringList names = build({QStringLiteral("/in/a.png")});
    ASSERT_EQ(names.size(), 1);
    // Drops the folder and its separator, leaving the bare file name.
    const QString fileName = names[0].mid(dir_.path().size() + 1);
    // The name is cut to at most 239 bytes of UTF-8 and keeps its .jpg extension.
    EXPECT_LE(fileName.toUtf8().size(), 255 - 16);
    EXPECT_TRUE(fileName.endsWith(QStringLiteral(".jpg")));
}

TEST(RenamePreview, ShowsThePatternAndCutsLongTexts)
{
    // The preview shows placeholders for the original name and the date, and a sample counter of
    // 001.
    EXPECT_EQ(RenamePreview(kPrefixOriginalName, QString(), 2, ifPdf), QStringLiteral("{Original Name}_YYYY.MM.DD.pdf"));
    EXPECT_EQ(RenamePreview(kPrefixText, QStringLiteral("Trip"), 0, ifJpg), QStringLiteral("Trip_001.jpg"));
    EXPECT_EQ(RenamePreview(kPrefixText, QString(), 0, ifPng), QStringLiteral("001.png"));
    EXPECT_EQ(RenamePreview(kPrefixOriginalName, QString(), 0, ifPcx), QStringLiteral("{Original Name}"));
    const QString sixty(60, u'x');
    // 56 characters and .jpg make 60; the preview keeps 44 characters and adds "...", dropping the
    // extension, 47 characters in all.
    EXPECT_EQ(RenamePreview(kPrefixText, sixty.left(56), -1, ifJpg), sixty.left(44) + QStringLiteral("..."));
    EXPECT_EQ(RenamePreview(kPrefixText, QString(43, u'y'), -1, ifJpg).size(), 47) << "47 bytes stay whole";
}

} // namespace
