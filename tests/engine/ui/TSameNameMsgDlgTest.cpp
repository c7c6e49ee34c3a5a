/*
 * Tests the dialog shown when a file being written clashes with an existing name. It offers
 * Rename, Overwrite, Skip and Cancel plus an "Apply to all" box. Initialize takes the tip text and
 * whether the box is shown, and SetFileName sets the name that the dialog fits into its label.
 * Answers are driven from a zero-delay timer, because exec() blocks until the dialog closes.
 * nameOfWidth builds names measured against the shown label, so line breaking and cutting can be
 * checked at two font sizes and after resizing.
 */
#include "engine/ui/TSameNameMsgDlg.h"

#include "engine/UserPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The third argument of Initialize decides whether "Apply to all" is shown.
TEST(TSameNameMsgDlg, ShowsTheTipAndOffersFourAnswers)
{
    TSameNameMsgDlg dialog;
    dialog.Initialize(QString(), QStringLiteral("The file already exists"), true);
    EXPECT_EQ(dialog.lbl_tip->text(), "The file already exists");
    QStringList buttons;
    for (QPushButton *button : {dialog.btn_Rename, dialog.btn_Overwrite, dialog.btn_Skip, dialog.btn_Cancel})
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"Rename", "Overwrite", "Skip", "Cancel"}));
    EXPECT_EQ(dialog.cb_applytoall->text(), "Apply to all");
    dialog.show();
    QApplication::processEvents();
    // Rename starts with the focus, which is why Enter answers Rename below.
    EXPECT_EQ(dialog.focusWidget(), dialog.btn_Rename);
}

TEST(TSameNameMsgDlg, ExecReturnsTheAnswerCode)
{
    // Builds an answer that sends one key press straight to the dialog, with no modifiers.
    const auto press = [](int key) {
        return [key](TSameNameMsgDlg &d) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&d, &event);
        };
    };
    const struct {
        const char *name;
        std::function<void(TSameNameMsgDlg &)> answer;
        int code;
    } cases[] = {
        {"Rename", [](TSameNameMsgDlg &d) { d.btn_Rename->click(); }, caRename},
        {"Overwrite", [](TSameNameMsgDlg &d) { d.btn_Overwrite->click(); }, caOverwrite},
        {"Skip", [](TSameNameMsgDlg &d) { d.btn_Skip->click(); }, caSkip},
        {"Cancel", [](TSameNameMsgDlg &d) { d.btn_Cancel->click(); }, caCancel},
        {"Enter presses Rename", press(Qt::Key_Return), caRename},
        {"Escape answers Cancel", press(Qt::Key_Escape), caCancel},
        {"closing answers Cancel", [](TSameNameMsgDlg &d) { d.close(); }, caCancel},
    };
    // The answer codes are fixed numbers, checked here so that renumbering them shows up.
    EXPECT_EQ(caRename, 4);
    EXPECT_EQ(caOverwrite, 1);
    EXPECT_EQ(caSkip, 5);
    EXPECT_EQ(caCancel, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSameNameMsgDlg dialog;
        dialog.Initialize(QString(), QStringLiteral("The file already exists"), false);
        dialog.SetFileName(QStringLiteral("/pictures/beach.jpg"));
        // The timer fires inside exec()'s own event loop, once the dialog is running, and gives
        // the case's answer.
        QTimer::singleShot(0, &dialog, [&] { c.answer(dialog); });
        EXPECT_EQ(dialog.exec(), c.code);
    }
}

// The box counts as an answer only while it is visible. A hidden box checked from code still reads
// as false.
TEST(TSameNameMsgDlg, ApplyToAllIsAnAnswerOnlyWhenShownAndStartsCleared)
{
    const struct {
        const char *name;
        bool shown, checked;
        bool applyToAll;
    } cases[] = {
        {"shown and checked", true, true, true},
        {"shown, left clear", true, false, false},
        {"hidden, checked from code", false, true, false},
        {"hidden", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSameNameMsgDlg dialog;
        dialog.Initialize(QString(), QStringLiteral("The file already exists"), c.shown);
        dialog.show();
        EXPECT_EQ(dialog.cb_applytoall->isVisible(), c.shown);
        EXPECT_FALSE(dialog.cb_applytoall->isChecked());
        // Checked even when hidden, to show that GetApplyToALL ignores a hidden box.
        dialog.cb_applytoall->setChecked(c.checked);
        EXPECT_EQ(dialog.GetApplyToALL(), c.applyToAll);
        // The next clash of the same pass starts with the box cleared again.
        dialog.Initialize(QString(), QStringLiteral("The file already exists"), true);
        EXPECT_FALSE(dialog.cb_applytoall->isChecked());
        EXPECT_FALSE(dialog.GetApplyToALL());
    }
}

// A name of letters and digits at least `labels` times the label's width in its font.
QString nameOfWidth(const QLabel &label, double labels)
{
    // Characters are taken from this pattern in turn, wrapping back to its start.
    const QString pattern = QStringLiteral("holiday_2026-07-14_beach_");
    QString name;
    // Grows the name one character per pass and stops at the first length whose advance reaches
    // `labels` label widths. The ".jpg" is added after that.
    while (label.fontMetrics().horizontalAdvance(name) < labels * label.contentsRect().width())
        name += pattern.at(name.size() % pattern.size());
    return name + QStringLiteral(".jpg");
}

TEST(TSameNameMsgDlg, FitsTheFileNameToItsLabel)
{
    const struct {
        const char *name;
        double labels;
        int lines;
        bool cut;
    } cases[] = {
        {"fits", 0.5, 1, false},
        {"one and a half label widths", 1.5, 2, false},
        {"three label widths", 3, 2, true},
    };
    // Runs each case at the application font and at 20 points, because the fitting depends on the
    // font's metrics.
    for (const QFont &font : {QApplication::font(), QFont(QApplication::font().family(), 20)}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name + std::string(" at ") + std::to_string(font.pointSize()) + " points");
            QString name;
            {
                // A shown probe dialog in the same font gives the label's real width. It is
                // destroyed before the dialog under test is built.
                TSameNameMsgDlg probe;
                probe.setFont(font);
                probe.show();
                name = nameOfWidth(*probe.lbl_fileName, c.labels);
            }
            // Set before the dialog is first shown, as the engine does.
            TSameNameMsgDlg dialog;
            dialog.setFont(font);
            dialog.Initialize(QString(), QStringLiteral("The file already exists"), true);
            dialog.SetFileName(name);
            dialog.show();
            const QLabel &label = *dialog.lbl_fileName;
            const int width = label.contentsRect().width();
            const QFontMetrics metrics(label.font());
            const QString shown = label.text();
            // Lines are split on '\n' only.
            EXPECT_FALSE(shown.contains(u'\r'));
            const QStringList lines = shown.split(u'\n');
            // With 0.5 widths the name stays on one line. With 1.5 widths it breaks into two full
            // lines, and with 3 widths the second line is cut and ends in "...".
            ASSERT_EQ(lines.size(), c.lines) << shown.toStdString();
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
            EXPECT_TRUE(name.startsWith(lines.first()));
            if (c.lines == 2) {
                // The first line breaks where the name stops fitting.
                EXPECT_GT(metrics.horizontalAdvance(name.left(lines.first().size() + 1)), width);
                const QString second = lines.last();
                if (c.cut) {
                    ASSERT_TRUE(second.endsWith(QStringLiteral("...")));
                    // The text before "..." carries on from the exact point where the first line
                    // stopped.
                    EXPECT_TRUE(name.mid(lines.first().size()).startsWith(second.chopped(3)));
                } else {
                    EXPECT_EQ(lines.first() + second, name) << "the second line is complete";
                }
            }
            // The accessible name always holds the full name, whatever the label shows.
            EXPECT_EQ(label.accessibleName(), name);
        }
    }
}

TEST(TSameNameMsgDlg, RefitsTheFileNameWhenTheLabelChangesWidth)
{
    TSameNameMsgDlg dialog;
    dialog.Initialize(QString(), QStringLiteral("The file already exists"), false);
    dialog.show();
    const QString name = nameOfWidth(*dialog.lbl_fileName, 1.5);
    dialog.SetFileName(name);
    // At 1.5 label widths the name must start out on two lines.
    ASSERT_TRUE(dialog.lbl_fileName->text().contains(u'\n'));
    const QSize nominal = dialog.size();
    // At twice the width the whole name fits on one line again.
    dialog.resize(nominal.width() * 2, nominal.height());
    QApplication::processEvents();
    EXPECT_EQ(dialog.lbl_fileName->text(), name);
    // And narrowed again: the long line shown for a while does not hold the dialog wide.
    EXPECT_LE(dialog.minimumSizeHint().width(), nominal.width());
    dialog.resize(nominal);
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), nominal);
    // Back at the original size, the name is broken onto two lines again.
    EXPECT_TRUE(dialog.lbl_fileName->text().contains(u'\n'));
}

} // namespace
