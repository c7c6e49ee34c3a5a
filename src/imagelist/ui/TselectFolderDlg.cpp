/*
 * Lets the user pick a folder from a tree of the whole file system rooted at "/", showing folder
 * names only. A delegate checks in-place renames, and "New Folder" creates a folder under the
 * current one with a free name and opens its name for editing. TreeViewChange recomputes which
 * buttons are enabled; it runs when the current folder changes, when a folder is renamed, after
 * "New Folder" and when OK finds the folder gone. SelectFolder builds the dialog, preselects a
 * folder (or the pictures folder), runs it modally and hands back the normalised choice.
 */
#include "imagelist/ui/TselectFolderDlg.h"

#include "engine/ui/SkinApplier.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// Trailing "/" removed and one appended; the root stays "/". Only "/" counts here: on Linux "\"
// is an ordinary character of a folder name.
QString normalisedFolderPath(const QString &path)
{
    // Example: "/home/u//" ends at "/home/u" and becomes "/home/u/"; "///" strips to nothing and
    // becomes "/"; "" stays empty.
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    return path.left(end) + u'/';
}

// Names that would leave the folder or name no folder at all.
bool isAcceptableFolderName(const QString &name)
{
    // A name containing "/" would point into another folder, so it is refused along with "." and
    // "..".
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

void warn(QWidget *parent, const QString &text)
{
    // The box takes the application's display name as its title.
    QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
}

// Commits an in-place rename only for a name that stays a folder name in the same folder, and
// tells the user why a name was refused or the rename failed; the tree then keeps the old name.
class FolderNameDelegate : public QStyledItemDelegate {
public:
    explicit FolderNameDelegate(QWidget *dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}

    // Each early return skips setData, so the model and the tree keep the old name.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        auto *folders = qobject_cast<QFileSystemModel *>(model);
        if (!line || !folders)
            return;
        const QString oldName = index.data(Qt::EditRole).toString();
        const QString newName = line->text();
        // An unchanged name is no rename: no warning and no call to the file system.
        if (newName == oldName)
            return;
        if (!isAcceptableFolderName(newName)) {
            warn(dialog_, TselectFolderDlg::tr("\"%1\" can not be a folder name: a name must not be "
                                               "empty, \".\" or \"..\", nor contain \"/\".")
                              .arg(newName));
            return;
        }
        // The new path is a sibling of the old one, in the same parent folder, so an existing
        // entry there can be found before anything is renamed.
        const QString target = AddTrailingSeparator(folders->filePath(index.parent())) + newName;
        // Any entry counts, file or folder, so a rename never collides with something already
        // there.
        if (PathEntryExists(target)) {
            warn(dialog_, TselectFolderDlg::tr("Can not rename \"%1\" to \"%2\": a folder or file of "
                                               "that name exists already.")
                              .arg(oldName, newName));
            return;
        }
        // errno is cleared first so that a value left over from an earlier call is not reported as
        // the cause; when it is still 0 after a failure, only the plain message is shown.
        errno = 0;
        if (!folders->setData(index, newName, Qt::EditRole)) {
            const int error = errno;
            QString text = TselectFolderDlg::tr("Can not rename \"%1\" to \"%2\".").arg(oldName, newName);
            if (error != 0)
                text += u'\n' + SystemErrorText(error);
            warn(dialog_, text);
        }
    }

private:
    QWidget *dialog_;
};

} // namespace

void FolderTreeView::finishEditing()
{
    // Only an open editor on the current row is ended; with none, nothing happens.
    if (QWidget *editor = indexWidget(currentIndex())) {
        // commitData runs the delegate's setModelData, so the typed name goes through the same
        // checks as an edit ended by Enter.
        commitData(editor);
        // NoHint keeps the current row where it is, instead of moving on to the next item.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

TselectFolderDlg::TselectFolderDlg(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(tr("Select A Folder"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAccessibleName(windowTitle());

    model_ = new QFileSystemModel(this);
    // Folders only, hidden ones left out, as a file manager shows them by default.
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    // Without this the model refuses setData, and in-place renames fail.
    model_->setReadOnly(false); // folder names are renamed in place
    model_->setRootPath(QStringLiteral("/"));

    TreeView = new FolderTreeView(this);
    TreeView->setModel(model_);
    // Every column after the name (size, type, date) is hidden, so the tree shows names only.
    for (int column = 1; column < model_->columnCount(); ++column)
        TreeView->hideColumn(column);
    TreeView->setHeaderHidden(true);
    TreeView->setRootIsDecorated(false);
    TreeView->setUniformRowHeights(true);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only with the edit key or a click on an already selected row, so a
    // double-click is left to expanding a folder.
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    TreeView->setItemDelegate(new FolderNameDelegate(this));
    TreeView->setAccessibleName(tr("Folders"));
    // The home folder sits deep under "/": open its ancestors so that it is in sight at once.
    for (QModelIndex up = model_->index(QDir::homePath()).parent(); up.isValid(); up = up.parent())
        TreeView->expand(up);

    cb_traverse = new QCheckBox(tr("Include sub-directory"), this);
    btn_newFolder = new QPushButton(tr("New Folder"), this);
    btn_ok = new QPushButton(tr("OK"), this);
    btn_cancel = new QPushButton(tr("Cancel"), this);
    btn_ok->setDefault(true);
    const QList<QAbstractButton *> controls{cb_traverse, btn_newFolder, btn_ok, btn_cancel};
    for (QAbstractButton *control : controls)
        control->setAccessibleName(control->text());
    TreeView->setObjectName(QStringLiteral("TreeView"));
    cb_traverse->setObjectName(QStringLiteral("cb_traverse"));
    btn_newFolder->setObjectName(QStringLiteral("btn_newFolder"));
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_newFolder);
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TreeView, 1);
    layout->addWidget(cb_traverse);
    layout->addLayout(buttons);
    resize(382, 443);

    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TselectFolderDlg::TreeViewChange);
    // A rename changes the current folder's path, so the buttons are rechecked against the new
    // path.
    connect(model_, &QFileSystemModel::fileRenamed, this, &TselectFolderDlg::TreeViewChange);
    // The tree fills in the background, in batches, and sorts each batch on a timer: rows arriving
    // above the current folder must not push it out of sight, until the user scrolls the tree.
    const auto keepCurrentInSight = [this] {
        // The scroll is deferred to the event loop, so it runs after the view has taken in the
        // inserted rows or the new sort order, when the current row's final place is known.
        if (followCurrent_)
            QTimer::singleShot(0, this, [this] { TreeView->scrollTo(TreeView->currentIndex()); });
    };
    connect(model_, &QFileSystemModel::rowsInserted, this, keepCurrentInSight);
    connect(model_, &QFileSystemModel::layoutChanged, this, keepCurrentInSight);
    // actionTriggered fires only for the user's actions on the scroll bar, not for the value
    // changes scrollTo makes, so the view's own scrolling never switches following off.
    connect(TreeView->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followCurrent_ = false; });
    connect(btn_newFolder, &QPushButton::clicked, this, &TselectFolderDlg::btn_newFolderClick);
    // The folder may have gone since it was selected.
    connect(btn_ok, &QPushButton::clicked, this, [this] {
        // If the folder has gone, the dialog stays open and TreeViewChange disables OK.
        if (DirectoryExists(currentPath()))
            accept();
        else
            TreeViewChange();
    });
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // At construction no folder is current yet, so OK starts disabled.
    TreeViewChange();
}

void TselectFolderDlg::Initialize(const QString &SkinName)
{
    ApplySkinFile(*this, SkinName);
}

void TselectFolderDlg::SelectPath(const QString &Path)
{
    // setCurrentPath ignores a path it refuses, so the previous current folder may still be
    // current; the comparison below catches that.
    setCurrentPath(Path);
    // Both sides are normalised, so "/home/u" asked as "/home/u/" still matches. The empty check
    // stops two empty paths, with no folder current, from counting as a match.
    if (!currentPath().isEmpty() && normalisedFolderPath(currentPath()) == normalisedFolderPath(Path))
        TreeView->scrollTo(TreeView->currentIndex(), QAbstractItemView::PositionAtCenter);
}

QString TselectFolderDlg::currentPath() const
{
    const QModelIndex current = TreeView->currentIndex();
    return current.isValid() ? model_->filePath(current) : QString();
}

void TselectFolderDlg::setCurrentPath(const QString &path)
{
    // The model would also make a node for a file or resolve a relative path against the working
    // folder; neither belongs in this tree.
    if (!path.startsWith(u'/') || !DirectoryExists(path))
        return;
    // An invalid index leaves the current folder as it was.
    const QModelIndex index = model_->index(path);
    if (!index.isValid())
        return;
    TreeView->setCurrentIndex(index);
    TreeView->scrollTo(index);
}

void TselectFolderDlg::setVisibleControls(qint32 Options)
{
    // Each bit is tested on its own: Options 12 (Ok plus Cancel) shows only those two buttons, and
    // 0 hides all four.
    cb_traverse->setVisible(Options & kFolderShowRecursive);
    btn_newFolder->setVisible(Options & kFolderShowNewFolder);
    btn_ok->setVisible(Options & kFolderShowOk);
    btn_cancel->setVisible(Options & kFolderShowCancel);
}

void TselectFolderDlg::TreeViewChange()
{
    const QString path = currentPath();
    // A current folder that no longer exists keeps OK disabled.
    btn_ok->setEnabled(!path.isEmpty() && DirectoryExists(path));
    btn_newFolder->setEnabled(FolderIsWritable(path));
}

void TselectFolderDlg::btn_newFolderClick()
{
    // A click while a name is being edited commits that name and creates no second folder.
    if (TreeView->isEditing()) {
        TreeView->finishEditing();
        return;
    }
    const QString parent = currentPath();
    if (parent.isEmpty())
        return;
    // The base name is translated; the number goes right after it, with no space.
    const QString base = AddTrailingSeparator(parent) + tr("New Folder");
    QString name = base;
    // The first free name wins: with "New Folder" and "New Folder(1)" taken, the loop ends at "New
    // Folder(2)".
    for (int n = 1; PathEntryExists(name); ++n)
        name = base + u'(' + QString::number(n) + u')';

    QString error;
    if (ForceFolders(name, &error)) {
        // If the model has no node for the new folder yet, the folder exists on disk but is not
        // selected or opened for editing.
        const QModelIndex created = model_->index(name);
        if (created.isValid()) {
            TreeView->setCurrentIndex(created);
            TreeView->scrollTo(created);
            TreeView->edit(created);
        }
    } else {
        warn(this, tr("Can not create folder \"%1\".\n%2").arg(name, error));
    }
    // Called on success and on failure alike, since a new current folder changes what the buttons
    // allow.
    TreeViewChange();
}

bool SelectFolder(QString &Path, bool &Recursive, const QString &SkinName, qint32 Options,
                  const QString &Caption, QWidget *owner)
{
    // Looked up before the dialog is built, as the fallback when Path cannot be selected.
    const QString pictures = GetSpecialFolder(kCsidlMyPictures);
    TselectFolderDlg picker(owner);
    picker.Initialize(SkinName);
    if (!Caption.isEmpty())
        picker.setWindowTitle(Caption);
    picker.setAccessibleName(picker.windowTitle());
    // The checkbox starts from the caller's Recursive; it is read back only on OK.
    picker.cb_traverse->setChecked(Recursive);
    picker.setVisibleControls(Options);

    Path = normalisedFolderPath(Path);
    picker.SelectPath(Path);
    // An empty current path means Path was no existing absolute folder. If the pictures folder
    // cannot be selected either, no folder is current and OK stays disabled.
    if (picker.currentPath().isEmpty())
        picker.SelectPath(pictures);

    const bool chosen = picker.exec() == QDialog::Accepted;
    if (chosen) {
        // Example: choosing "/home/u/Pictures" gives "/home/u/Pictures/", and choosing the root
        // gives "/".
        Path = normalisedFolderPath(picker.currentPath());
        Recursive = picker.cb_traverse->isChecked();
    }
    // After the modal dialog closes, the owner is activated again so that it gets the focus back.
    if (owner)
        owner->activateWindow();
    return chosen;
}
