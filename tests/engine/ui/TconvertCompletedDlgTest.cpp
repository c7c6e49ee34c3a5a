/*
 * Tests the dialog shown when a conversion finishes. It shows the count line given to Initialize,
 * asks whether to open the folder, and has a "Don't show" box. Yes, Enter, No, Escape and closing
 * are driven through a zero-delay timer inside exec(). Each case checks the result and that
 * AlwaysShow reports the box's inverse.
 */
#include "engine/ui/TconvertCompletedDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

TEST(TconvertCompletedDlg, ReportsTheCountsAndAsksToOpenTheFolder)
{
    TconvertCompletedDlg dialog;
    // The first argument is left empty. The second becomes both the label text and its accessible
    // name.
    dialog.Initialize(QString(), QStringLiteral("3/4 image(s) are converted."));
    EXPECT_EQ(dialog.lbl_info->text(), "3/4 image(s) are converted.");
    EXPECT_EQ(dialog.lbl_info->accessibleName(), "3/4 image(s) are converted.");
    EXPECT_EQ(dialog.lbl_tip->text(), "Do you want to open the folder?");
    EXPECT_EQ(dialog.cb_alwysShow->text(), "Don't show when conversion completed");
    EXPECT_FALSE(dialog.cb_alwysShow->isChecked());
    EXPECT_EQ(dialog.btn_yes->text(), "Yes");
    EXPECT_EQ(dialog.btn_no->text(), "No");
}

// Each case sets the box and then answers. AlwaysShow must be the opposite of the box whatever the
// answer was.
TEST(TconvertCompletedDlg, AnswersYesOrNoAndRemembersTheCheckBox)
{
    const struct {
        const char *name;
        bool dontShow;
        std::function<void(TconvertCompletedDlg &)> answer;
        int result;
    } cases[] = {
        {"Yes", false, [](TconvertCompletedDlg &d) { d.btn_yes->click(); }, QDialog::Accepted},
        {"No, not to be shown again", true, [](TconvertCompletedDlg &d) { d.btn_no->click(); }, QDialog::Rejected},
        {"Enter presses Yes", false,
         [](TconvertCompletedDlg &d) {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(&d, &enter);
         },
         QDialog::Accepted},
        {"Escape answers No", true,
         [](TconvertCompletedDlg &d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &escape);
         },
         QDialog::Rejected},
        {"closing answers No", false, [](TconvertCompletedDlg &d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TconvertCompletedDlg dialog;
        dialog.Initialize(QString(), QStringLiteral("1/1 image(s) are converted."));
        // Runs once exec() has started its loop. The box is set first, so the answer closes a
        // dialog whose box is already set.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.cb_alwysShow->setChecked(c.dontShow);
            c.answer(dialog);
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.AlwaysShow(), !c.dontShow);
    }
}

} // namespace
