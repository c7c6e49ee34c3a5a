/*
 * Opens each of the window's dialogs alone with sample contents. ShowcaseDialogs lists the names
 * that run accepts. run dispatches on the name and shows that dialog either through the QtPrompts
 * member, which carries the skin given at construction, or by building the dialog itself. It turns
 * the user's response into a short text. An unknown name returns no value, so a caller can tell it
 * apart from a cancelled dialog. showProgress drives a timed pretend job through the same prompts.
 */
#include "app/DialogShowcase.h"

#include "app/ProgramData.h"
#include "app/ProgramFolders.h"
#include "app/TFormAboutDlg.h"
#include "app/TsameProfileNameDlg.h"
#include "app/TsaveProfileDlg.h"
#include "engine/ui/TconvertCompletedDlg.h"
#include "imagelist/ui/TselectFolderDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

QStringList ShowcaseDialogs()
{
    // Each name must match a branch in run; a name listed here without one makes run return no
    // value.
    return {QStringLiteral("message"),       QStringLiteral("same-name"),     QStringLiteral("progress"),
            QStringLiteral("completed"),     QStringLiteral("select-folder"), QStringLiteral("rejected"),
            QStringLiteral("about"),         QStringLiteral("save-profile"),  QStringLiteral("profile-exists")};
}

DialogShowcase::DialogShowcase(const QString &skinName)
{
    prompts_.setSkinName(skinName);
}

std::optional<QString> DialogShowcase::run(const QString &dialog)
{
    QString answer;
    const QString home = QDir::homePath();
    if (dialog == u"message") {
        const MessageButton pressed = prompts_.showMessage(
            MessageId::OutputTooLarge,
            QStringLiteral("Some output image(s) size exceeded 9999 x 9999 pixel,which may casue conversion "
                           "failure.\rClick OK to continue or cancel the conversion."),
            QApplication::applicationDisplayName(), MessageIcon::Warning, MessageButton::OK | MessageButton::Cancel);
        // The answer is the pressed button's numeric value.
        answer = QString::number(int(pressed));
    } else if (dialog == u"same-name") {
        const ConflictChoice choice = prompts_.askNameConflict(
            NameConflict::FileExists, QStringLiteral("The file already exists"),
            home + QStringLiteral("/Pictures/Holidays 2026/A very long folder name for the summer/IMG_20260714_181512.jpg"),
            true);
        // The conflict answer as a number, with " all" appended when the user chose to apply it to
        // all files.
        answer = QString::number(int(choice.answer)) + (choice.applyToAll ? QStringLiteral(" all") : QString());
    } else if (dialog == u"progress") {
        answer = showProgress();
    } else if (dialog == u"completed") {
        TconvertCompletedDlg completed;
        completed.Initialize(prompts_.skinName(), QStringLiteral("3/4 image(s) are converted."));
        answer = completed.exec() == QDialog::Accepted ? QStringLiteral("yes") : QStringLiteral("no");
    } else if (dialog == u"select-folder") {
        QString path = home;
        bool recursive = false;
        const bool chosen = SelectFolder(path, recursive, prompts_.skinName(), 13, tr("Select a folder"));
        // The chosen path, followed by " recursive" when that box was ticked, or "cancel"
        // otherwise.
        answer = chosen ? path + (recursive ? QStringLiteral(" recursive") : QString()) : QStringLiteral("cancel");
    } else if (dialog == u"rejected") {
        prompts_.showRejectedImages({home + QStringLiteral("/Pictures/beach.jpg"), home + QStringLiteral("/Pictures/dunes.jpg")},
                                    {home + QStringLiteral("/Pictures/notes.txt.jpg")});
        answer = QStringLiteral("ok");
    } else if (dialog == u"about") {
        TFormAboutDlg about;
        const std::optional<TProgramInfo> info = LoadProgramData(ProgramFolder(), nullptr);
        // Without program data the About dialog is not shown, and the fixed text below is the
        // answer.
        if (!about.Initialize(info ? &*info : nullptr, prompts_.skinName()))
            return QStringLiteral("no program data");
        answer = about.exec() == QDialog::Accepted ? QStringLiteral("ok") : QStringLiteral("closed");
    } else if (dialog == u"save-profile") {
        TsaveProfileDlg save(prompts_.skinName());
        answer = save.exec() == QDialog::Accepted ? save.profileName() : QStringLiteral("cancel");
    } else if (dialog == u"profile-exists") {
        TsameProfileNameDlg exists;
        exists.Initialize(prompts_.skinName(), home + QStringLiteral("/.config/Velmoz Image Resizer/profile/Untitled.xml"));
        // The dialog's exec result, as a number.
        answer = QString::number(exists.exec());
    } else {
        // Unknown name: no dialog is shown.
        return std::nullopt;
    }
    return answer;
}

QString DialogShowcase::showProgress()
{
    // A pretend job of 40 steps of 100 ms, breathing every 10 ms as the engine does.
    constexpr int kSteps = 40;
    prompts_.showProgress(kSteps, ProgressKind::Converting);
    int done = 0;
    // Stops after kSteps steps or at a cancel. A cancel during the fifth step (done 4) still steps
    // the bar and raises done to 5, so the answer is "cancelled after 5".
    for (; done < kSteps && !prompts_.isCancel(); ++done) {
        QElapsedTimer step;
        step.start();
        // About 100 ms per step in 10 ms sleeps, with events processed between them so a Cancel
        // click is seen within a sleep.
        while (step.elapsed() < 100 && !prompts_.isCancel()) {
            prompts_.processEvents();
            QThread::msleep(10);
        }
        prompts_.stepProgress(1);
    }
    const bool cancelled = prompts_.isCancel();
    // The progress window is closed whether the job finished or was cancelled.
    prompts_.closeProgress();
    return cancelled ? QStringLiteral("cancelled after %1").arg(done) : QStringLiteral("done");
}
