#pragma once

#include <QDialog>
#include <QString>
#include <QTreeView>

class QCheckBox;
class QFileSystemModel;
class QPushButton;

// Option bits of SelectFolder: which of the picker's controls are shown.
inline constexpr qint32 kFolderShowRecursive = 1, kFolderShowNewFolder = 2, kFolderShowOk = 4,
                        kFolderShowCancel = 8;

// The picker's tree, which can end an edit of a folder name from outside.
class FolderTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    bool isEditing() const { return state() == EditingState; }
    // Ends the edit under way, keeping the typed name.
    void finishEditing();
};

// A folder picker: one tree of the file system from "/", folders only, with the ancestors of the
// home folder opened so that home is always one click away. Folder names can be renamed in place,
// and "New Folder" creates a folder under the current one.
class TselectFolderDlg : public QDialog {
    Q_OBJECT
public:
    explicit TselectFolderDlg(QWidget *owner = nullptr);

    // Gives the dialog the look of the skin file (".skn" or ".ini").
    void Initialize(const QString &SkinName);
    // Makes the folder of that path current and scrolls it into view; nothing happens when the
    // tree has no node for it.
    void SelectPath(const QString &Path);

    // The tree's current folder path (without a trailing "/" except for the root), empty for none.
    QString currentPath() const;
    void setCurrentPath(const QString &path);
    // Shows or hides the controls by kFolderShow* bits.
    void setVisibleControls(qint32 Options);

    QFileSystemModel *folderModel() const { return model_; }

    FolderTreeView *TreeView;
    QCheckBox *cb_traverse;
    QPushButton *btn_newFolder;
    QPushButton *btn_ok;
    QPushButton *btn_cancel;

public slots:
    // Enables "OK" for an existing folder and "New Folder" for one we may write in.
    void TreeViewChange();
    void btn_newFolderClick();

private:
    QFileSystemModel *model_;
    bool followCurrent_ = true; // the tree keeps the current folder in sight while it fills
};

// Runs the picker. Path is normalised in place whatever the outcome (trailing "/" removed, one
// appended; "/" stays "/"). True on OK, with Path the chosen folder (ending in "/") and Recursive
// the state of "Include sub-directory"; false otherwise, Recursive unchanged. A Path that is no
// existing folder opens the picker at the user's pictures folder.
bool SelectFolder(QString &Path, bool &Recursive, const QString &SkinName, qint32 Options,
                  const QString &Caption, QWidget *owner = nullptr);
