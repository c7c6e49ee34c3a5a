/*
 * Drives the folder picker against a fresh temporary directory, both through its blocking
 * SelectFolder entry point and as a directly constructed dialog. Because SelectFolder runs a modal
 * loop, runPicker queues a zero-delay timer that finds the active modal picker, lets the test act
 * on it and requires it to end up closed. MessageBoxCatcher answers any message box on a 5 ms
 * timer and keeps its caption and text. The tree's model reads folders in the background, so row
 * checks go through waitUntil, which spins the event loop in 5 ms slices.
 */
#include "imagelist/ui/TselectFolderDlg.h"

#include "support/FileTimes.h"
#include "support/TestFiles.h"
#include "util/FileSystem.h"
#include "util/NativePath.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <ostream>
#include <sys/stat.h>

// Readable names in failure messages.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Lets queued events, timers and the model's background reads arrive for a moment.
void spin()
{
    QEventLoop loop;
    // The single-shot timer quits the local loop after about 5 ms, so each call handles whatever
    // events arrive in that slice and then returns.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

// The tree fills in the background: wait, within a generous bound, for what the test needs.
template <class Condition>
bool waitUntil(Condition done)
{
    // Gives up after at most 2000 spins, roughly ten seconds; done() is evaluated once more on
    // return, so a condition met during the last spin still counts.
    for (int i = 0; i < 2000 && !done(); ++i)
        spin();
    return done();
}

void sendKey(QWidget *target, int key)
{
    // sendEvent delivers the press and then the matching release straight to the target before
    // returning, whichever widget has focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Answers every message box that comes up, keeping its caption and text.
class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        // On each 5 ms tick only a QMessageBox is answered; any other modal widget, such as the
        // picker itself, is left alone.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                captions << box->windowTitle();
                texts << box->text();
                // done() ends the box's own event loop, so the code that opened it carries on with
                // Ok as the answer.
                box->done(QMessageBox::Ok);
            }
        });
        // The timer starts in the constructor, so a catcher must exist before the step that raises
        // a message, or that step would block.
        timer_.start(5);
    }
    QStringList captions;
    QStringList texts;

private:
    QTimer timer_;
};

timespec modificationTime(const QString &path)
{
    struct stat st = {};
    // A failing stat is reported together with the path; the zeroed struct then yields a zero
    // time.
    EXPECT_EQ(::stat(ToNativePath(path).constData(), &st), 0) << path.toStdString();
    // st_mtim keeps nanoseconds, so even a sub-second change shows up in the later comparison.
    return st.st_mtim;
}

class FolderPickerTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return dir_.path() + u'/' + relative; }
    QString makeFolder(const QString &relative)
    {
        const QString folder = path(relative);
        // ".hidden/inner" is made in one call without ".hidden" existing first, so ForceFolders
        // must create the missing parents.
        EXPECT_TRUE(ForceFolders(folder));
        return folder;
    }

    // The names the tree shows under a folder, once it has read as many as expected.
    static QStringList shownChildren(TselectFolderDlg &picker, const QString &folder, qsizetype expected)
    {
        QFileSystemModel *model = picker.folderModel();
        const QModelIndex node = model->index(folder);
        // Expanding the node has the model start reading that folder, and its rows then arrive
        // while the event loop spins.
        picker.TreeView->expand(node);
        const auto names = [&] {
            QStringList result;
            for (int row = 0; row < model->rowCount(node); ++row)
                result << model->index(row, 0, node).data().toString();
            // Sorting keeps the result independent of the order in which the background read
            // delivers rows.
            result.sort();
            return result;
        };
        // Waits only until at least `expected` names are present; extra rows are caught by the
        // caller's exact comparison, which is why one test reads a second time after a spin.
        EXPECT_TRUE(waitUntil([&] { return names().size() >= expected; })) << folder.toStdString();
        return names();
    }

    // Starts renaming the picker's current folder and types the name.
    static QLineEdit *typeName(TselectFolderDlg &picker, const QString &name)
    {
        const QModelIndex current = picker.TreeView->currentIndex();
        picker.TreeView->edit(current);
        // indexWidget yields the editor that edit() opened, or nullptr when none opened, which
        // callers assert against.
        auto *editor = qobject_cast<QLineEdit *>(picker.TreeView->indexWidget(current));
        if (editor)
            editor->setText(name);
        return editor;
    }

    // Runs SelectFolder; once the picker is up, `act` works it and closes it.
    static bool runPicker(QString &folder, bool &recursive, qint32 options,
                          const std::function<void(TselectFolderDlg &)> &act)
    {
        // The zero-delay timer fires only once SelectFolder's modal loop is running, which is how
        // the test reaches a picker that SelectFolder creates and then blocks on.
        QTimer::singleShot(0, [act] {
            auto *picker = qobject_cast<TselectFolderDlg *>(QApplication::activeModalWidget());
            // ASSERT inside the lambda returns from the lambda only; the failure is still recorded
            // for the test.
            ASSERT_NE(picker, nullptr);
            act(*picker);
            // A picker left open would keep SelectFolder blocked, so it is rejected after the
            // failure is flagged.
            if (picker->isVisible()) {
                ADD_FAILURE() << "the picker stayed open";
                picker->reject();
            }
        });
        // folder and recursive are in/out: they carry the starting values in and the results back
        // for the tests to compare.
        return SelectFolder(folder, recursive, QString(), options, QStringLiteral("Select a folder"));
    }

    QTemporaryDir dir_;
};

TEST_F(FolderPickerTest, OptionBitsShowTheirControls)
{
    // The cases tie bit 1 to the recursive box, 2 to New Folder, 4 to OK and 8 to Cancel; e.g. 13
    // = 1+4+8 shows the box, OK and Cancel, and 0 shows only the tree.
    const struct {
        qint32 options;
        bool box, newFolder, ok, cancel;
    } cases[] = {
        {1, true, false, false, false},  {2, false, true, false, false}, {4, false, false, true, false},
        {8, false, false, false, true},  {12, false, false, true, true}, {13, true, false, true, true},
        {15, true, true, true, true},    {0, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        QString folder = dir_.path();
        bool recursive = false;
        runPicker(folder, recursive, c.options, [&](TselectFolderDlg &picker) {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select a folder"));
            EXPECT_EQ(picker.cb_traverse->isVisible(), c.box);
            EXPECT_EQ(picker.btn_newFolder->isVisible(), c.newFolder);
            EXPECT_EQ(picker.btn_ok->isVisible(), c.ok);
            EXPECT_EQ(picker.btn_cancel->isVisible(), c.cancel);
            EXPECT_TRUE(picker.TreeView->isVisible());
            // Rejecting lets SelectFolder return, so the next case can start its own picker.
            picker.reject();
        });
    }
}

TEST_F(FolderPickerTest, CancelNormalisesThePathAndKeepsRecursive)
{
    makeFolder(QStringLiteral("x"));
    // A missing or empty start folder opens the tree at the pictures location, and the last check
    // requires that location to exist afterwards.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Even on Cancel, `folder` comes back normalised, with repeated slashes folded into one
    // trailing slash ("x//" and "x" both give "x/", "///" gives "/"), while openedAt is where the
    // tree starts, without the trailing slash; an empty path stays empty.
    const struct {
        QString given, normalised, openedAt;
    } cases[] = {
        {path(QStringLiteral("x//")), path(QStringLiteral("x/")), path(QStringLiteral("x"))},
        {path(QStringLiteral("x")), path(QStringLiteral("x/")), path(QStringLiteral("x"))},
        {QStringLiteral("///"), QStringLiteral("/"), QStringLiteral("/")},
        // A folder that is not there opens the picker at the pictures folder, created for it.
        {path(QStringLiteral("missing//")), path(QStringLiteral("missing/")), pictures},
        {QString(), QString(), pictures},
    };
    for (const auto &c : cases) {
        // Both starting values are tried, and the box is toggled before Cancel, so any leak of the
        // box's state into the result would show.
        for (const bool given : {false, true}) {
            SCOPED_TRACE(c.given.toStdString() + (given ? " recursive" : ""));
            QString folder = c.given;
            bool recursive = given;
            const bool chosen = runPicker(folder, recursive, 13, [&](TselectFolderDlg &picker) {
                EXPECT_EQ(picker.currentPath(), c.openedAt);
                picker.cb_traverse->toggle();
                picker.btn_cancel->click();
            });
            EXPECT_FALSE(chosen);
            EXPECT_EQ(folder, c.normalised);
            EXPECT_EQ(recursive, given);
        }
    }
    EXPECT_TRUE(DirectoryExists(pictures));
}

TEST_F(FolderPickerTest, EscapeClosesLikeCancel)
{
    QString folder = makeFolder(QStringLiteral("x"));
    bool recursive = true;
    // The box is cleared before Escape, and recursive staying true shows that Escape discards the
    // box's state just as Cancel does.
    EXPECT_FALSE(runPicker(folder, recursive, 13, [](TselectFolderDlg &picker) {
        picker.cb_traverse->setChecked(false);
        sendKey(picker.TreeView, Qt::Key_Escape);
    }));
    EXPECT_TRUE(recursive);
}

TEST_F(FolderPickerTest, OkReturnsTheCurrentFolderAndTheBoxState)
{
    const QString a = makeFolder(QStringLiteral("a"));
    const QString b = makeFolder(QStringLiteral("b"));
    const QString insideHidden = makeFolder(QStringLiteral(".hidden/inner"));
    // Each case starts at folder a; with options 12 the box is hidden and recursive comes back as
    // given, while with 13 a toggle flips it.
    const struct {
        const char *name;
        qint32 options;
        bool given, toggle;
        QString select, expected;
        bool expectedRecursive;
    } cases[] = {
        // With the box hidden the caller's value comes back unchanged.
        {"hidden box keeps true", 12, true, false, QString(), a + u'/', true},
        {"hidden box keeps false", 12, false, false, QString(), a + u'/', false},
        {"box checked", 13, false, true, QString(), a + u'/', true},
        {"box cleared", 13, true, true, QString(), a + u'/', false},
        {"another folder chosen", 13, false, false, b, b + u'/', false},
        {"the root", 12, false, false, QStringLiteral("/"), QStringLiteral("/"), false},
        // The tree hides hidden folders, but one asked for by path is still reachable.
        {"inside a hidden folder", 12, false, false, insideHidden, insideHidden + u'/', false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString folder = a;
        bool recursive = c.given;
        const bool chosen = runPicker(folder, recursive, c.options, [&](TselectFolderDlg &picker) {
            // SelectPath moves the current folder before OK, so the result must follow the
            // selection rather than the start folder.
            if (!c.select.isEmpty())
                picker.SelectPath(c.select);
            if (c.toggle)
                picker.cb_traverse->toggle();
            EXPECT_TRUE(picker.btn_ok->isEnabled());
            picker.btn_ok->click();
        });
        EXPECT_TRUE(chosen);
        // Results end in a single slash, and the root stays "/".
        EXPECT_EQ(folder, c.expected);
        EXPECT_EQ(recursive, c.expectedRecursive);
    }
}

TEST_F(FolderPickerTest, TreeShowsFoldersOnlyAndNoHiddenOnes)
{
    makeFolder(QStringLiteral("shown"));
    makeFolder(QStringLiteral(".hidden"));
    // The file sits beside the folders so that the tree can be seen to leave files out.
    WriteTestFile(path(QStringLiteral("file.jpg")), "x");
    TselectFolderDlg picker;
    picker.SelectPath(dir_.path());
    ASSERT_EQ(picker.currentPath(), dir_.path());
    // Expecting one child lets the wait end as soon as "shown" arrives; the file and ".hidden"
    // must never be among the rows.
    EXPECT_EQ(shownChildren(picker, dir_.path(), 1), QStringList{QStringLiteral("shown")});
    // The read above may still have rows on the way; give them the chance to show up.
    spin();
    // The second read, after a spin, catches late rows that the first wait could have ended
    // before.
    EXPECT_EQ(shownChildren(picker, dir_.path(), 1), QStringList{QStringLiteral("shown")});
}

TEST_F(FolderPickerTest, OkIsEnabledOnlyForAnExistingFolder)
{
    TselectFolderDlg picker;
    EXPECT_FALSE(picker.btn_ok->isEnabled()) << "no folder is current yet";
    EXPECT_FALSE(picker.btn_newFolder->isEnabled());
    // A missing path leaves no current folder rather than a stale one.
    picker.SelectPath(path(QStringLiteral("missing")));
    EXPECT_TRUE(picker.currentPath().isEmpty());
    WriteTestFile(path(QStringLiteral("file")), "x");
    picker.SelectPath(path(QStringLiteral("file")));
    EXPECT_TRUE(picker.currentPath().isEmpty()) << "a file is no node of the tree";
    // Only a real folder makes both OK and New Folder available.
    picker.SelectPath(dir_.path());
    EXPECT_TRUE(picker.btn_ok->isEnabled());
    EXPECT_TRUE(picker.btn_newFolder->isEnabled());
}

TEST_F(FolderPickerTest, NewFolderTakesTheFirstFreeName)
{
    // A name is taken by any entry, folder or file, and the first free one wins: "New Folder"
    // first, then "New Folder(1)", "New Folder(2)" and so on; e.g. with "New Folder" and "New
    // Folder(2)" taken, "(1)" is chosen.
    const struct {
        const char *name;
        QStringList folders, files;
        QString expected;
    } cases[] = {
        {"empty", {}, {}, QStringLiteral("New Folder")},
        {"one taken", {QStringLiteral("New Folder")}, {}, QStringLiteral("New Folder(1)")},
        {"two taken", {QStringLiteral("New Folder"), QStringLiteral("New Folder(1)")}, {}, QStringLiteral("New Folder(2)")},
        {"a gap is reused", {QStringLiteral("New Folder"), QStringLiteral("New Folder(2)")}, {}, QStringLiteral("New Folder(1)")},
        {"a file takes the name too", {}, {QStringLiteral("New Folder")}, QStringLiteral("New Folder(1)")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own parent, numbered 1, 2 and so on, so folders from earlier cases
        // never count as taken.
        const QString parent = makeFolder(QString::number(++n));
        for (const QString &name : c.folders)
            ASSERT_TRUE(MakeDirectory(parent + u'/' + name));
        for (const QString &name : c.files)
            WriteTestFile(parent + u'/' + name, "x");
        TselectFolderDlg picker;
        picker.show();
        picker.SelectPath(parent);
        picker.btn_newFolder->click();

        const QString created = parent + u'/' + c.expected;
        EXPECT_TRUE(DirectoryExists(created));
        // The entry count rises by exactly one, so nothing else, such as a probe file, is left
        // behind.
        EXPECT_EQ(FolderEntries(parent).size(), c.folders.size() + c.files.size() + 1);
        EXPECT_EQ(picker.currentPath(), created);
        EXPECT_TRUE(picker.TreeView->isEditing()) << "the new name is open for typing";
    }
}

TEST_F(FolderPickerTest, NewFolderWhileEditingOnlyEndsTheEdit)
{
    const QString old = makeFolder(QStringLiteral("old"));
    TselectFolderDlg picker;
    picker.show();
    picker.SelectPath(old);
    ASSERT_NE(typeName(picker, QStringLiteral("typed")), nullptr);
    // The click handler is called while a name is being typed: it only commits the rename and
    // creates nothing, so "typed" is the sole entry and it stays empty.
    picker.btn_newFolderClick();
    EXPECT_FALSE(picker.TreeView->isEditing());
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("typed")});
    EXPECT_TRUE(FolderEntries(path(QStringLiteral("typed"))).isEmpty());
    EXPECT_EQ(picker.currentPath(), path(QStringLiteral("typed")));
}

TEST_F(FolderPickerTest, RenameRefusesBadNamesAndReportsFailures)
{
    const QString refused = QStringLiteral("can not be a folder name");
    // Names with a separator, ".", ".." or an empty name are refused before any rename; a
    // sibling's name gets its own message; a 300-character name passes those checks and fails in
    // the rename itself with the system's ENAMETOOLONG text.
    const struct {
        const char *name;
        QString typed;
        QString says; // a part of the message; none when the rename is done
    } cases[] = {
        {"renamed", QStringLiteral("renamed"), QString()},
        {"separator", QStringLiteral("a/b"), refused},
        {"parent", QStringLiteral(".."), refused},
        {"self", QStringLiteral("."), refused},
        {"empty", QString(), refused},
        {"a sibling's name", QStringLiteral("sibling"), QStringLiteral("exists already")},
        // The rename itself fails: the system's reason is passed on.
        {"too long for the file system", QString(300, u'n'), SystemErrorText(ENAMETOOLONG)},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = makeFolder(QString::number(++n));
        const QString old = makeFolder(QString::number(n) + QStringLiteral("/old"));
        makeFolder(QString::number(n) + QStringLiteral("/sibling"));
        TselectFolderDlg picker;
        picker.show();
        picker.SelectPath(old);
        // The catcher is started before the edit ends, since the message box appears during
        // finishEditing and would otherwise block it.
        MessageBoxCatcher messages;
        ASSERT_NE(typeName(picker, c.typed), nullptr);
        picker.TreeView->finishEditing();

        const bool renamed = c.says.isEmpty();
        // After a refusal the folder keeps the name "old", and the disk, the tree's current row
        // and currentPath must all agree on the kept name.
        const QString kept = renamed ? c.typed : QStringLiteral("old");
        EXPECT_EQ(FolderEntries(parent), (QStringList{kept, QStringLiteral("sibling")}));
        EXPECT_EQ(picker.TreeView->currentIndex().data().toString(), kept);
        EXPECT_EQ(picker.currentPath(), parent + u'/' + kept);
        if (renamed) {
            EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(messages.texts.size(), 1);
            EXPECT_TRUE(messages.texts.front().contains(c.says)) << messages.texts.front().toStdString();
            // Messages carry the application's display name as their caption.
            EXPECT_EQ(messages.captions.front(), QGuiApplication::applicationDisplayName());
        }
    }
}

TEST_F(FolderPickerTest, KeysWhileEditingAName)
{
    const QString old = makeFolder(QStringLiteral("old"));
    TselectFolderDlg picker;
    picker.show();
    picker.SelectPath(old);

    // Escape drops the typed name and leaves the picker open.
    sendKey(typeName(picker, QStringLiteral("dropped")), Qt::Key_Escape);
    // The spin gives the editor time to close, since that may happen after the key is handled.
    spin();
    EXPECT_FALSE(picker.TreeView->isEditing());
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("old")});
    EXPECT_TRUE(picker.isVisible());

    // Enter keeps the typed name and does not close the picker as OK.
    sendKey(typeName(picker, QStringLiteral("kept")), Qt::Key_Return);
    // The commit after Return can complete later, so the test waits for editing to end.
    EXPECT_TRUE(waitUntil([&] { return !picker.TreeView->isEditing(); }));
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(picker.isVisible());
    // A result of 0 shows that Return was not taken as OK.
    EXPECT_EQ(picker.result(), 0);

    // Escape outside an edit closes with Cancel.
    sendKey(picker.TreeView, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
}

// Deciding whether "New Folder" may be offered must not write into the folder, or merely looking
// at a folder would change its modification time.
TEST_F(FolderPickerTest, BrowsingLeavesModificationTimesAlone)
{
    QStringList folders;
    for (const char *name : {"a", "b", "c", "d", "e"}) {
        folders << makeFolder(QString::fromLatin1(name));
        makeFolder(QString::fromLatin1(name) + QStringLiteral("/child"));
        // Every folder gets a child and a time one day (86400 s) in the past, so any write by the
        // picker would move its modification time.
        ASSERT_TRUE(SetTimesSecondsAgo(folders.back(), 86400));
    }
    QList<timespec> before;
    for (const QString &folder : folders)
        before << modificationTime(folder);

    TselectFolderDlg picker;
    picker.show();
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        // Selecting a folder runs the check that enables New Folder, and shownChildren then
        // expands it; neither step may write into the folder.
        picker.SelectPath(folder);
        ASSERT_EQ(picker.currentPath(), folder);
        EXPECT_TRUE(picker.btn_newFolder->isEnabled());
        EXPECT_EQ(shownChildren(picker, folder, 1), QStringList{QStringLiteral("child")});
    }
    for (int i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].toStdString());
        const timespec after = modificationTime(folders[i]);
        // timespec has no equality operator, so seconds and nanoseconds are compared one by one.
        EXPECT_EQ(after.tv_sec, before[i].tv_sec);
        EXPECT_EQ(after.tv_nsec, before[i].tv_nsec);
        // The only entry left in each folder is its child, so no probe file may remain.
        EXPECT_EQ(FolderEntries(folders[i]), QStringList{QStringLiteral("child")});
    }
}

} // namespace
