/*
 * Checks RenamePanel, whose preview label shows the output file name built from a prefix choice, a
 * suffix choice and the output format. The fixture places the panel in a 400x600 area above a
 * stretch, so its height is what the layout gives it, and shownHeight flushes pending layout
 * requests before reading it. The tests cover how the Text prefix shows the text box, narrows the
 * suffix list to Counter and grows the panel from 100 to 125 pixels. They also cover the preview
 * for many prefix, suffix and format combinations, the preview following keystrokes, enabling, and
 * growth under a larger font.
 */
#include "app/RenamePanel.h"
#include "imagelist/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Reads the combo box entries in index order.
QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The suffix list while the prefix is OriginalName, in index order: index 2 is Date, 6 is Time and
// 8 is Minute, as the preview cases use.
const QStringList kOriginalNameSuffixes = {"None", "Counter", "Date", "Year",   "Month",
                                           "Day",  "Time",    "Hour", "Minute", "Second"};

// The panel in a settings area, so that its height is the one the window gives it.
class RenamePanelTest : public testing::Test {
protected:
    RenamePanelTest()
    {
        auto *layout = new QVBoxLayout(&area);
        // The stretch below takes the spare height, so the panel keeps its own preferred height
        // instead of filling all 600 pixels.
        layout->addWidget(panel);
        layout->addStretch(1);
        area.resize(400, 600);
        area.show();
    }
    int shownHeight()
    {
        // Layout changes are posted, so they are delivered first; otherwise the height from before
        // the last change would be read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return panel->height();
    }
    void typeKey(const QString &text)
    {
        // Key code 0 with text makes the line edit insert the text as typing would, so the preview
        // must react to typed input, not only to setText.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(panel->edt_preName, &press);
    }

    QWidget area;
    // Declared after area, so area exists when the panel is made; area, as its parent, deletes it.
    RenamePanel *panel = new RenamePanel(&area);
};

TEST_F(RenamePanelTest, TheTextPrefixShowsTheTextBoxAndOffersOnlyTheCounter)
{
    EXPECT_EQ(items(panel->cbb_preName), (QStringList{"OriginalName", "Text"}));
    EXPECT_EQ(panel->PreNameIdx(), 0);
    EXPECT_EQ(items(panel->cbb_sufName), kOriginalNameSuffixes);
    EXPECT_EQ(panel->sufNameIdx(), 0);
    EXPECT_TRUE(panel->edt_preName->isHidden());
    EXPECT_EQ(shownHeight(), 100);
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("{Original Name}.jpg"));

    panel->cbb_preName->setCurrentIndex(1);
    EXPECT_FALSE(panel->edt_preName->isHidden());
    // Switching to Text fills the box with Untitled.
    EXPECT_EQ(panel->EdtName(), QStringLiteral("Untitled"));
    EXPECT_EQ(items(panel->cbb_sufName), QStringList{"Counter"});
    EXPECT_EQ(panel->sufNameIdx(), 0);
    EXPECT_EQ(shownHeight(), 125);
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("Untitled_001.jpg"));

    panel->cbb_preName->setCurrentIndex(0);
    EXPECT_TRUE(panel->edt_preName->isHidden());
    // Switching back to OriginalName clears the text.
    EXPECT_EQ(panel->EdtName(), QString());
    EXPECT_EQ(items(panel->cbb_sufName), kOriginalNameSuffixes);
    EXPECT_EQ(shownHeight(), 100);

    // The fill at start-up and settings loading bring the first state back.
    panel->cbb_preName->setCurrentIndex(1);
    panel->FillRenameLists();
    EXPECT_EQ(panel->PreNameIdx(), 0);
    EXPECT_EQ(items(panel->cbb_sufName), kOriginalNameSuffixes);
    EXPECT_TRUE(panel->edt_preName->isHidden());
    EXPECT_EQ(shownHeight(), 100);
}

TEST_F(RenamePanelTest, ThePreviewShowsTheRuleWithTheFormatsExtension)
{
    struct Case {
        const char *name;
        int prefix;
        QString text;
        int suffix;
        TImageFormat format;
        QString preview;
    };
    // Suffix indexes follow kOriginalNameSuffixes: 2 (Date) gives _YYYY.MM.DD and 8 (Minute) gives
    // _MM. With Text, the only suffix is Counter at 0, shown as _001, and with empty text the
    // underscore goes too, giving 001.png. ifTiff gives the .tif extension.
    const Case cases[] = {
        {"original name, date, pdf", 0, {}, 2, ifPdf, "{Original Name}_YYYY.MM.DD.pdf"},
        {"original name, none, bmp", 0, {}, 0, ifBmp, "{Original Name}.bmp"},
        {"original name, minute, gif", 0, {}, 8, ifGif, "{Original Name}_MM.gif"},
        {"original name, time, tiff", 0, {}, 6, ifTiff, "{Original Name}_HH.MM.SS.tif"},
        {"text, counter, jpeg", 1, "Untitled", 0, ifJpg, "Untitled_001.jpg"},
        {"empty text, counter", 1, "", 0, ifPng, "001.png"},
        {"a format without a button has no extension", 0, {}, 1, ifPcx, "{Original Name}_001"},
        {"a long text is cut to 44 and three dots", 1, QString(60, u'a'), 0, ifTga, QString(44, u'a') + "..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->cbb_preName->setCurrentIndex(c.prefix);
        if (c.prefix == 1)
            panel->edt_preName->setText(c.text);
        panel->cbb_sufName->setCurrentIndex(c.suffix);
        panel->setFormat(c.format);
        EXPECT_EQ(panel->lbl_rename->text(), c.preview);
    }
}

TEST_F(RenamePanelTest, ThePreviewFollowsEveryChangeThatAffectsIt)
{
    panel->cbb_preName->setCurrentIndex(1);
    panel->edt_preName->clear();
    typeKey(QStringLiteral("T"));
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("T_001.jpg"));
    typeKey(QStringLiteral("r"));
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("Tr_001.jpg"));
    panel->setFormat(ifPsd);
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("Tr_001.psd"));

    panel->cbb_preName->setCurrentIndex(0);
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("{Original Name}.psd"));
    panel->cbb_sufName->setCurrentIndex(3);
    EXPECT_EQ(panel->lbl_rename->text(), QStringLiteral("{Original Name}_YYYY.psd"));
}

TEST_F(RenamePanelTest, SetRenameEnabledSwitchesThePanelAndEachControl)
{
    const QList<QWidget *> widgets = {panel,           panel->cbb_preName,    panel->cbb_sufName, panel->edt_preName,
                                      panel->lbl_plus, panel->lbl_outputName, panel->lbl_rename};
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        panel->SetRenameEnabled(enabled);
        for (const QWidget *widget : widgets) {
            EXPECT_EQ(widget->isEnabled(), enabled) << widget->objectName().toStdString();
            // isEnabledTo(panel) ignores the panel's own state, so this checks that each control
            // is switched itself rather than only greyed out through its parent.
            EXPECT_EQ(widget->isEnabledTo(panel), enabled) << widget->objectName().toStdString();
        }
    }
}

TEST_F(RenamePanelTest, ALargerFontGrowsThePanelToWhatItsContentNeeds)
{
    QFont large = area.font();
    large.setPointSizeF(large.pointSizeF() * 3);
    area.setFont(large);
    for (const int prefix : {0, 1}) {
        SCOPED_TRACE(prefix);
        panel->cbb_preName->setCurrentIndex(prefix);
        const int height = shownHeight();
        // A larger font must push the panel past its fixed height for this prefix, 100 or 125, and
        // never below its minimum size hint.
        EXPECT_GT(height, prefix == 0 ? 100 : 125);
        EXPECT_GE(height, panel->minimumSizeHint().height());
    }
}

} // namespace
