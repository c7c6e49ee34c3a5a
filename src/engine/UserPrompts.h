#pragma once

#include <QFlags>
#include <QString>

// Everything the engine asks of the person in front of it. The window implements it with dialogs,
// the batch front end with its command-line policy, tests with a scripted fake. The engine never
// shows anything itself.

enum class MessageIcon { Warning, Error, Information };

enum class MessageButton { None = 0, OK = 1, Cancel = 2, Yes = 4, No = 8 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// Answers of the name-conflict dialog, with the codes the rest of the program stores.
enum TConflictAnswer : int { caOverwrite = 1, caCancel = 2, caRename = 4, caSkip = 5 };

// Which clash the name-conflict dialog is asked about: two outputs of the job want one name, or
// the name is taken by a file on disk.
enum class NameConflict { InJobList, FileExists };

struct ConflictChoice {
    TConflictAnswer answer = caCancel;
    bool applyToAll = false;
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A modal message box; returns the button pressed.
    virtual MessageButton showMessage(const QString &text, const QString &caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    // The name-conflict dialog: the kind of clash with its tip ("The file already exists"…), the
    // clashing file name and whether the "Apply to all" box is shown.
    virtual ConflictChoice askNameConflict(NameConflict kind, const QString &tip, const QString &fileName,
                                           bool showApplyToAll) = 0;

    // The progress dialog of a run of `count` steps with its title ("Converting..."), shown
    // without blocking until closeProgress(). Its Cancel button (with the window's confirmation)
    // sets the flag isCancel() reads.
    virtual void showProgress(int count, const QString &title) = 0;
    virtual void stepProgress(int increment) = 0;
    virtual bool isCancel() = 0;
    virtual void closeProgress() = 0;
    // Lets the user interface handle what is pending (repaints, the Cancel button).
    virtual void processEvents() = 0;

    // A source or output that failed for a reason the program has no message for (damaged data,
    // a full disk). The window passes over these silently; the batch front end reports them.
    virtual void reportFailure(const QString &file, const QString &reason)
    {
        Q_UNUSED(file);
        Q_UNUSED(reason);
    }
    // A damaged source that was read in part (a truncated file, a bad checksum) and converted as
    // far as it could be read. The window stays silent; the batch front end reports it.
    virtual void reportSalvage(const QString &file, const QString &warning)
    {
        Q_UNUSED(file);
        Q_UNUSED(warning);
    }
};
