/*
 * Tests the two checks run before a conversion. CheckSourcesExist asks one question about missing
 * sources, then drops them from the source list along with their destinations. CheckOutputSize
 * warns when a requested output exceeds 9999 pixels on a side. FakePrompts answers each message
 * box from its queued messageAnswers and records every message shown. The tests therefore check
 * the lists left behind, the reply returned, and the exact text, icon and buttons.
 */
#include "engine/ConversionChecks.h"

#include "imaging/resize/TQxResizeManager.h"
#include "support/FakePrompts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QString kCaption = QStringLiteral("Velmoz Image Resizer");

class SourceCheck : public ::testing::Test {
protected:
    // Writes a one-byte file only when exists is true and returns the path either way; calling it
    // again with the same name gives the same path, so expected lists are built by calling it
    // again.
    QString file(const QString &name, bool exists)
    {
        const QString path = dir_.path() + u'/' + name;
        if (exists)
            WriteTestFile(path, "x");
        return path;
    }
    QTemporaryDir dir_;
    FakePrompts prompts_;
};

TEST_F(SourceCheck, OneQuestionDropsEveryMissingSourceWithItsDestination)
{
    QStringList sources{file("a", true), file("b", false), file("c", true), file("d", false)};
    QStringList destinations{"A", "B", "C", "D"};
    // Only one reply is queued although two sources are missing, and exactly one message is
    // expected.
    prompts_.messageAnswers = {MessageButton::OK};
    CheckSourcesExist(sources, &destinations, prompts_, kCaption);
    // Surviving sources keep their order, and each dropped source takes the destination at the
    // same index with it.
    EXPECT_EQ(sources, (QStringList{file("a", true), file("c", true)}));
    EXPECT_EQ(destinations, (QStringList{"A", "C"}));
    ASSERT_EQ(prompts_.messages.size(), 1);
    EXPECT_EQ(prompts_.messages[0].text, QStringLiteral("Source file does't exist.Skip all?"));
    EXPECT_EQ(prompts_.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(prompts_.messages[0].buttons, MessageButton::OK | MessageButton::Cancel);
}

TEST_F(SourceCheck, CancelEmptiesBothListsAndASingleDocumentHasNoDestinations)
{
    QStringList sources{file("a", true), file("b", false)};
    QStringList destinations{"A", "B"};
    // Cancel empties both lists entirely, not just the missing entries.
    prompts_.messageAnswers = {MessageButton::Cancel};
    CheckSourcesExist(sources, &destinations, prompts_, kCaption);
    EXPECT_TRUE(sources.isEmpty());
    EXPECT_TRUE(destinations.isEmpty());

    QStringList document{file("a", true), file("gone", false)};
    prompts_.messageAnswers = {MessageButton::OK};
    // A null destination list is accepted, as for a single document made from all sources.
    CheckSourcesExist(document, nullptr, prompts_, kCaption);
    EXPECT_EQ(document, QStringList{file("a", true)});

    QStringList allMissing{file("x", false), file("y", false)};
    prompts_.messageAnswers = {MessageButton::OK};
    // When every source is missing, OK leaves the list empty.
    CheckSourcesExist(allMissing, nullptr, prompts_, kCaption);
    EXPECT_TRUE(allMissing.isEmpty());
}

TEST(OutputSizeGuard, AsksOnlyAbove9999PixelsASide)
{
    TQxResizeManager manager;
    // The size check goes through a registered resize manager; it is unregistered at the end so no
    // later test reaches this local after it is destroyed.
    SetResizeManagerInstance(&manager);
    const struct {
        int width, height;
        bool asks;
    } cases[] = {{9999, 9999, false}, {10000, 50, true}, {50, 10000, true}, {100, 100, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TBySizeInfo size;
        size.Width = float(c.width);
        size.Height = float(c.height);
        size.Rule = rrStretch;
        TResizeInfo request;
        request.PInfo = size;
        IOParams params;
        // The source is 640x480, well under the limit, so only the requested size can cross it.
        params.OriginalWidth = 640;
        params.OriginalHeight = 480;
        // Each size is tried with both replies: the check returns false only when it asked and got
        // Cancel.
        for (const MessageButton reply : {MessageButton::OK, MessageButton::Cancel}) {
            FakePrompts prompts;
            prompts.messageAnswers = {reply};
            const bool goOn = CheckOutputSize(&request, nullptr, params, prompts, kCaption);
            EXPECT_EQ(prompts.messages.size(), c.asks ? 1 : 0);
            EXPECT_EQ(goOn, !c.asks || reply == MessageButton::OK);
            if (c.asks) {
                EXPECT_EQ(prompts.messages[0].text,
                          QStringLiteral("Some output image(s) size exceeded 9999 x 9999 pixel,which may casue conversion "
                                         "failure.\rClick OK to continue or cancel the conversion."));
                EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);
            }
        }
    }
    // Without a resize request the source size is never questioned.
    IOParams huge;
    huge.OriginalWidth = huge.OriginalHeight = 50000;
    FakePrompts prompts;
    // With no resize request, even a 50000-pixel source passes and no message is shown.
    EXPECT_TRUE(CheckOutputSize(nullptr, nullptr, huge, prompts, kCaption));
    EXPECT_TRUE(prompts.messages.isEmpty());
    SetResizeManagerInstance(nullptr);
}

} // namespace
