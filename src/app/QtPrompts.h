#pragma once

#include "engine/UserPrompts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class TprocessDlg;

// The engine's questions and messages as the window's dialogs, owned by the main window and
// skinned with the window's skin. The engine runs on the GUI thread; a call from any other thread
// is refused loudly (and stops a debug build) without touching a widget, and gets the answer that
// ends the job soonest.
class QtPrompts : public UserPrompts {
public:
    explicit QtPrompts(QWidget *owner = nullptr);
    ~QtPrompts() override;

    // The skin file every dialog of the engine loads from now on.
    void setSkinName(const QString &skinName) { skinName_ = skinName; }
    const QString &skinName() const { return skinName_; }

    MessageButton showMessage(MessageId id, const QString &text, const QString &caption, MessageIcon icon,
                              MessageButtons buttons) override;
    ConflictChoice askNameConflict(NameConflict kind, const QString &tip, const QString &fileName,
                                   bool showApplyToAll) override;
    void showProgress(int count, ProgressKind kind) override;
    void setProgressMaximum(int count) override;
    void stepProgress(int increment) override;
    bool isCancel() override;
    void closeProgress() override;
    void processEvents() override;
    void showRejectedImages(const QStringList &existFiles, const QStringList &invalidFiles) override;

    // The progress dialog while a run shows one.
    TprocessDlg *progressDialog() const { return progress_.get(); }

private:
    // False, after saying so, when called off the GUI thread.
    bool onGuiThread(const char *call) const;

    QPointer<QWidget> owner_;
    QString skinName_;
    std::unique_ptr<TprocessDlg> progress_;
};

// A message as a message box shows it: the engine's texts break lines as CR LF, LF CR or a lone
// CR, and each of these is one line break on the screen.
QString DisplayText(const QString &text);
