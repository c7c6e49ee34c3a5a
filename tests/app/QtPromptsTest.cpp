/*
 * Drives QtPrompts by letting each real dialog open and answering it from inside WhenShown's
 * callback. DisplayText is checked to turn every engine line break into one newline. showMessage
 * is checked for the buttons it offers and for what Escape, the close button and each click
 * return. askNameConflict is checked for its button and apply-to-all answer, the progress calls
 * for the life of their TprocessDlg, and showRejectedImages for the rows it lists. When
 * QT_NO_DEBUG is defined, a final test calls every prompt from a worker thread. It expects each
 * call refused, with one critical log message and a cancelling answer.
 */
#include "app/QtPrompts.h"

#include "engine/ui/TSameNameMsgDlg.h"
#include "engine/ui/TprocessDlg.h"
#include "imagelist/ui/TimageExistDlg.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <thread>

namespace {

// Strips the '&' mnemonic markers and sorts, so the list can be compared with MessageCase::shown
// whatever order the box lays its buttons out in.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text().remove(u'&');
    texts.sort();
    return texts;
}

// Returns the first button in the dialog whose text, without '&', matches, or nullptr if none
// does.
QAbstractButton *buttonNamed(QWidget &dialog, const QString &text)
{
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->text().remove(u'&') == text)
            return button;
    return nullptr;
}

} // namespace

TEST(DisplayText, EveryLineBreakOfTheEngineIsOneBreak)
{
    const struct {
        QString engine, shown;
    } cases[] = {
        {QStringLiteral("one\r\ntwo"), QStringLiteral("one\ntwo")},
        {QStringLiteral("one\n\rtwo"), QStringLiteral("one\ntwo")},
        {QStringLiteral("one\rtwo"), QStringLiteral("one\ntwo")},
        {QStringLiteral("one\ntwo"), QStringLiteral("one\ntwo")},
        {QStringLiteral("Can't load program data.\n\rCheck file \"/x/data/const.dat\" exists."),
         QStringLiteral("Can't load program data.\nCheck file \"/x/data/const.dat\" exists.")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\n\nb")},
    };
    // \r\n, \n\r, a lone \r and \n each become a single \n, so "a\r\n\r\nb" keeps exactly two
    // breaks.
    for (const auto &c : cases)
        EXPECT_EQ(DisplayText(c.engine), c.shown) << c.engine.toStdString();
}

struct MessageCase {
    MessageButtons buttons;
    QStringList shown; // sorted
    // The answer when the box is dismissed without a button press: Cancel if it is offered,
    // otherwise No, otherwise the single button offered.
    MessageButton onEscape;
};

TEST(QtPromptsMessage, ShowsTheAskedButtonsAndAnswersTheOnePressed)
{
    const MessageCase cases[] = {
        {MessageButton::OK, {"OK"}, MessageButton::OK},
        {MessageButton::Yes, {"Yes"}, MessageButton::Yes},
        {MessageButton::Yes | MessageButton::No, {"No", "Yes"}, MessageButton::No},
        {MessageButton::OK | MessageButton::Cancel, {"Cancel", "OK"}, MessageButton::Cancel},
        {MessageButton::Yes | MessageButton::No | MessageButton::Cancel, {"Cancel", "No", "Yes"},
         MessageButton::Cancel},
    };
    QtPrompts prompts;
    // Escape, and the window manager's close button.
    for (const bool byKey : {true, false}) {
        for (const MessageCase &c : cases) {
            QStringList seen;
            QString caption, text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            // The callback records what the box shows and then dismisses it, which lets
            // showMessage return.
            WhenShown<QMessageBox>([&](QMessageBox &box) {
                seen = buttonTexts(box);
                caption = box.windowTitle();
                text = box.text();
                icon = box.icon();
                if (byKey) {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&box, &escape);
                } else {
                    box.close();
                }
            });
            // The text is passed with "\r\n", so the text check confirms that DisplayText is
            // applied to the message.
            const MessageButton answer = prompts.showMessage(MessageId::CannotOpenFile, QStringLiteral("Line\r\nnext"),
                                                             QStringLiteral("Velmoz Image Resizer"), MessageIcon::Warning,
                                                             c.buttons);
            EXPECT_EQ(seen, c.shown);
            EXPECT_EQ(caption, "Velmoz Image Resizer");
            EXPECT_EQ(text, "Line\nnext");
            EXPECT_EQ(icon, QMessageBox::Warning);
            EXPECT_EQ(answer, c.onEscape) << c.shown.join(u',').toStdString();
        }
    }

    // Clicking a named button answers with that button, never with the dismissal default.
    for (const char *pressed : {"Yes", "No", "Cancel"}) {
        WhenShown<QMessageBox>([&](QMessageBox &box) { buttonNamed(box, QString::fromLatin1(pressed))->click(); });
        const MessageButton answer =
            prompts.showMessage(MessageId::MissingSourcesSkipAll, QStringLiteral("?"), QStringLiteral("c"),
                                MessageIcon::Error, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        const MessageButton expected = QString::fromLatin1(pressed) == "Yes"  ? MessageButton::Yes
                                       : QString::fromLatin1(pressed) == "No" ? MessageButton::No
                                                                              : MessageButton::Cancel;
        EXPECT_EQ(answer, expected) << pressed;
    }
}

TEST(QtPromptsNameConflict, AnswersWithTheButtonPressedAndTheBox)
{
    const struct {
        const char *button;
        TConflictAnswer answer;
    } cases[] = {{"Rename", caRename}, {"Overwrite", caOverwrite}, {"Skip", caSkip}, {"Cancel", caCancel}};
    QtPrompts prompts;
    for (const auto &c : cases) {
        QString tip;
        WhenShown<TSameNameMsgDlg>([&](TSameNameMsgDlg &dialog) {
            tip = dialog.lbl_tip->text();
            // The apply-to-all box is ticked for every button, yet Cancel must still answer with
            // applyToAll false.
            dialog.cb_applytoall->setChecked(true);
            buttonNamed(dialog, QString::fromLatin1(c.button))->click();
        });
        const ConflictChoice choice = prompts.askNameConflict(
            NameConflict::FileExists, QStringLiteral("The file already exists"), QStringLiteral("/tmp/a.jpg"), true);
        EXPECT_EQ(tip, "The file already exists");
        EXPECT_EQ(choice.answer, c.answer) << c.button;
        EXPECT_EQ(choice.applyToAll, c.answer != caCancel) << c.button;
    }
}

TEST(QtPromptsProgress, LivesFromShowToClose)
{
    QWidget owner;
    // A QtPrompts given an owner widget parents its progress dialog to that owner.
    QtPrompts prompts(&owner);
    prompts.showProgress(4, ProgressKind::Converting);
    // progressDialog returns the dialog only while progress is shown. It returns nullptr after
    // closeProgress.
    TprocessDlg *dialog = prompts.progressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Converting...");
    EXPECT_EQ(dialog->parentWidget(), &owner);
    prompts.stepProgress(1);
    EXPECT_EQ(dialog->sg_progress->value(), 1);
    prompts.setProgressMaximum(8);
    EXPECT_EQ(dialog->sg_progress->maximum(), 8);
    EXPECT_FALSE(prompts.isCancel());
    // isCancel reads the cancel flag of the open dialog, so setting that flag directly flips the
    // answer.
    dialog->SetCancelClick(true);
    EXPECT_TRUE(prompts.isCancel());
    prompts.closeProgress();
    EXPECT_EQ(prompts.progressDialog(), nullptr);
    // With no dialog left, isCancel answers false.
    EXPECT_FALSE(prompts.isCancel());
}

TEST(QtPromptsRejected, ListsTheFilesWithTheirReasons)
{
    QtPrompts prompts;
    QString caption;
    QStringList rows;
    WhenShown<TimageExistDlg>([&](TimageExistDlg &dialog) {
        caption = dialog.windowTitle();
        for (int i = 0; i < dialog.lv1->topLevelItemCount(); ++i)
            rows << dialog.lv1->topLevelItem(i)->text(0) + u'|' + dialog.lv1->topLevelItem(i)->text(1);
        // Accepting closes the dialog so that showRejectedImages returns.
        dialog.accept();
    });
    prompts.showRejectedImages({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}, {QStringLiteral("/p/c.png")});
    EXPECT_EQ(caption, "Can't Add These Images");
    // Existing images come first, then invalid ones. Each row is the path and the reason from the
    // two columns, joined by '|'.
    EXPECT_EQ(rows, QStringList({"/p/a.jpg|Existing image", "/p/b.jpg|Existing image", "/p/c.png|Invalid image"}));
}

#ifdef QT_NO_DEBUG
// Off the GUI thread every call is refused: no widget is made, and the answers end a job.
TEST(QtPromptsThreads, ACallFromAWorkerTouchesNoWidget)
{
    QtPrompts prompts;
    const qsizetype before = QApplication::allWidgets().size();
    // The handler must be captureless to convert to QtMessageHandler, so the count lives in a
    // static, reset here so repeated runs start from zero.
    static int refusals = 0;
    refusals = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
        if (type == QtCriticalMsg)
            ++refusals;
    });
    // Each starting value differs from what a refused call returns, so the checks afterwards prove
    // that the worker's calls wrote them.
    MessageButton message = MessageButton::OK;
    ConflictChoice conflict{caRename, true};
    bool cancel = false;
    std::thread worker([&] {
        message = prompts.showMessage(MessageId::CannotOpenFile, QStringLiteral("x"), QStringLiteral("c"),
                                      MessageIcon::Error, MessageButton::OK);
        conflict = prompts.askNameConflict(NameConflict::FileExists, QStringLiteral("t"), QStringLiteral("f"), true);
        prompts.showProgress(3, ProgressKind::Loading);
        prompts.stepProgress(1);
        prompts.showRejectedImages({QStringLiteral("a")}, {});
        prompts.processEvents();
        cancel = prompts.isCancel();
    });
    // join ends the worker before its results are read, so the plain variables need no locking.
    worker.join();
    qInstallMessageHandler(previous);
    EXPECT_EQ(message, MessageButton::None);
    EXPECT_EQ(conflict.answer, caCancel);
    EXPECT_FALSE(conflict.applyToAll);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(prompts.progressDialog(), nullptr);
    // The worker's calls made no widget and left none behind.
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    // One critical message per call: showMessage, askNameConflict, showProgress, stepProgress,
    // showRejectedImages, processEvents and isCancel make seven.
    EXPECT_EQ(refusals, 7);
}
#endif
