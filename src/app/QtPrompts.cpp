/*
 * Shows the engine's questions, messages and progress as skinned dialogs of the owner window. Each
 * entry point first checks onGuiThread and, off that thread, returns at once without creating a
 * widget: None from showMessage, a default ConflictChoice, true from isCancel. The progress dialog
 * lives in progress_ from showProgress to closeProgress; the step and maximum calls do nothing
 * while there is none. Every dialog loads skinName_ as it is at the time of the call.
 */
#include "app/QtPrompts.h"

#include "engine/ui/SkinApplier.h"
#include "engine/ui/TSameNameMsgDlg.h"
#include "engine/ui/TprocessDlg.h"
#include "imagelist/ui/TimageExistDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

// Information and any value outside the three cases give the information icon.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

// The engine's buttons and the message box's, in the order the box shows them.
constexpr std::pair<MessageButton, QMessageBox::StandardButton> kButtons[] = {
    {MessageButton::OK, QMessageBox::Ok},
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
    {MessageButton::Cancel, QMessageBox::Cancel},
};

} // namespace

// CR LF and LF CR are replaced before lone CRs, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
QString DisplayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QtPrompts::QtPrompts(QWidget *owner) : owner_(owner) {}

QtPrompts::~QtPrompts() = default;

// Also refuses when no QCoreApplication exists, since there is then no GUI thread to compare with.
bool QtPrompts::onGuiThread(const char *call) const
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return true;
    qCritical("QtPrompts::%s was called off the GUI thread and refused", call);
    Q_ASSERT_X(false, call, "the window's prompts are for the GUI thread only");
    return false;
}

MessageButton QtPrompts::showMessage(MessageId, const QString &text, const QString &caption, MessageIcon icon,
                                     MessageButtons buttons)
{
    if (!onGuiThread("showMessage"))
        return MessageButton::None;
    QMessageBox box(boxIcon(icon), caption, DisplayText(text), QMessageBox::NoButton, owner_);
    ApplySkinFile(box, skinName_);
    for (const auto &[engineButton, boxButton] : kButtons)
        if (buttons.testFlag(engineButton))
            box.addButton(boxButton);
    // Escape answers the way out the box offers: Cancel, else No, else its only button.
    if (buttons.testFlag(MessageButton::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(MessageButton::No))
        box.setEscapeButton(QMessageBox::No);
    box.exec();
    // A box closed without a button pressed answers with its way out.
    QAbstractButton *clicked = box.clickedButton() ? box.clickedButton() : box.escapeButton();
    // standardButton maps the pressed button back; a press that maps to no entry of kButtons, or
    // no button at all, yields MessageButton::None.
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    for (const auto &[engineButton, boxButton] : kButtons)
        if (pressed == boxButton)
            return engineButton;
    return MessageButton::None;
}

ConflictChoice QtPrompts::askNameConflict(NameConflict, const QString &tip, const QString &fileName,
                                          bool showApplyToAll)
{
    if (!onGuiThread("askNameConflict"))
        return {};
    TSameNameMsgDlg dialog(owner_);
    dialog.Initialize(skinName_, tip, showApplyToAll);
    dialog.SetFileName(fileName);
    const int answer = dialog.exec();
    ConflictChoice choice;
    // Any result other than the three answers, whatever closed the dialog, becomes caCancel with
    // applyToAll left at its default.
    switch (answer) {
    case caOverwrite:
    case caRename:
    case caSkip:
        choice.answer = TConflictAnswer(answer);
        choice.applyToAll = dialog.GetApplyToALL();
        break;
    default:
        choice.answer = caCancel;
    }
    return choice;
}

void QtPrompts::showProgress(int count, ProgressKind kind)
{
    if (!onGuiThread("showProgress"))
        return;
    // Assigning a new dialog deletes one still held from an earlier run.
    progress_ = std::make_unique<TprocessDlg>(owner_);
    progress_->InitDialog(count, ProgressTitle(kind), skinName_);
    progress_->show();
}

void QtPrompts::setProgressMaximum(int count)
{
    if (onGuiThread("setProgressMaximum") && progress_)
        progress_->SetProgressMaxValue(count);
}

void QtPrompts::stepProgress(int increment)
{
    if (onGuiThread("stepProgress") && progress_)
        progress_->ProgressBarStep(increment);
}

bool QtPrompts::isCancel()
{
    // Off the GUI thread the safest answer is to stop.
    if (!onGuiThread("isCancel"))
        return true;
    // With no progress dialog shown, a job on the GUI thread is never told to stop.
    return progress_ && progress_->IsCancel();
}

void QtPrompts::closeProgress()
{
    // Deleting the dialog closes it; progressDialog() then returns null.
    if (onGuiThread("closeProgress"))
        progress_.reset();
}

void QtPrompts::processEvents()
{
    // Runs pending events so the progress dialog can repaint and take a click on its cancel during
    // a long job.
    if (onGuiThread("processEvents"))
        QCoreApplication::processEvents();
}

void QtPrompts::showRejectedImages(const QStringList &existFiles, const QStringList &invalidFiles)
{
    if (!onGuiThread("showRejectedImages"))
        return;
    TimageExistDlg dialog(owner_);
    dialog.Initialize(skinName_);
    dialog.FillFileList(existFiles, invalidFiles);
    // Blocks until the user closes the list.
    dialog.exec();
}
