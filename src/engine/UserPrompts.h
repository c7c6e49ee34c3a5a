#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

// Everything the engine asks of the person in front of it. The window implements it with dialogs,
// the batch front end with its command-line policy, tests with a scripted fake. The engine never
// shows anything itself.

enum class MessageIcon { Warning, Error, Information };

enum class MessageButton { None = 0, OK = 1, Cancel = 2, Yes = 4, No = 8 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// What a message or question is about. The window and the batch front end act on this, never on
// the text, which stays exactly as the user sees it.
enum class MessageId {
    CannotOpenFile,        // "Can not open file:" and the source
    CannotCreateFile,      // "Can not create file:" and the output
    MissingSourcesSkipAll, // sources gone before the job starts: skip them all, or cancel the job
    MissingSourceSkipAll,  // a source gone during the job: skip all such sources, or end the job
    OutputTooLarge,        // an output over 9999 pixels a side: go on, or cancel the job
    CannotOverwriteFile,   // a taken name that cannot be overwritten: rename, or skip the source
    DocumentNameEmpty,     // a single document without a name
    OutputNameEmpty,       // a rename rule that gives an empty name
    NameWithSeparator,     // a typed name that would reach outside its folder
    DocumentKeptBeside,    // a document left early was written beside the one it was to replace
    JobRefused,            // a job whose records cannot be carried out as asked, with the reason
    ImageListUnavailable,  // the window's image list commands without their manager
    WindowCommand,         // a message of the window's own commands (start-up, Convert, its folder)
};

// The kinds of run the progress dialog shows, each with its title.
enum class ProgressKind { Analysing, Loading, Converting };
QString ProgressTitle(ProgressKind kind);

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
    virtual MessageButton showMessage(MessageId id, const QString &text, const QString &caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    // The name-conflict dialog: the kind of clash with its tip ("The file already exists"…), the
    // clashing file name and whether the "Apply to all" box is shown.
    virtual ConflictChoice askNameConflict(NameConflict kind, const QString &tip, const QString &fileName,
                                           bool showApplyToAll) = 0;

    // The progress dialog of a run of `count` steps of a kind, titled ProgressTitle(kind), shown
    // without blocking until closeProgress(). Its Cancel button (with the window's confirmation
    // while converting) sets the flag isCancel() reads.
    virtual void showProgress(int count, ProgressKind kind) = 0;
    virtual void setProgressMaximum(int count) = 0;
    virtual void stepProgress(int increment) = 0;
    virtual bool isCancel() = 0;
    virtual void closeProgress() = 0;
    // Lets the user interface handle what is pending (repaints, the Cancel button).
    virtual void processEvents() = 0;

    // The rejected-images dialog of the image list: files already in the list and files that are
    // no pictures it can read.
    virtual void showRejectedImages(const QStringList &existFiles, const QStringList &invalidFiles) = 0;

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
