/*
 * Tests ImageListPanel built on a real ImageListModel, ThumbnailLoader and ImageListManager, with
 * FakePrompts recording messages instead of showing them. The fixture replaces the panel's
 * file-picker hook with a counter that returns chosenFiles, so adds run without a dialog.
 * picture() writes small JPEG-headed files whenever an add must find real files. Tests drive the
 * panel through buttons, menu actions and synthetic mouse and key events delivered synchronously
 * by QApplication::sendEvent. They then read back model rows, enabled states, menu captions,
 * checked items and selection.
 */
#include "app/ImageListDelegate.h"
#include "app/ImageListPanel.h"
#include "app/ImageListTip.h"
#include "app/ImageListView.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/QStringPrinter.h"
#include "imagelist/ThumbnailLoader.h"
#include "support/FakePrompts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// The first bytes of a JPEG: all that adding a file looks at.
const QByteArray kJpegHead = QByteArray::fromHex("ffd8ffe000104a46494600");

// A menu as the user reads it: "-" for a separator, "Title >" for a sub-menu.
QStringList captions(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                  : action->menu()      ? action->text() + QStringLiteral(" >")
                                        : action->text());
    return items;
}

// Returns the texts of checked actions in menu order. It shows which sort method and which
// direction each sort menu marks.
QStringList checkedItems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        if (action->isChecked())
            items << action->text();
    return items;
}

// Matching is on the full text, so captions must include any trailing spaces and '&' mnemonics. A
// miss records a non-fatal failure and returns nullptr.
QAction *item(const QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions())
        if (action->text() == caption)
            return action;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos)
{
    // A release reports no buttons still held, while a press or double-click reports the left
    // button held. The global position is derived from the widget so the event is consistent.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QPoint pos)
{
    // Press followed by release at the same point, which is what a click needs.
    sendMouse(widget, QEvent::MouseButtonPress, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

void pressDelete(QWidget *widget)
{
    // Only a key press is sent; the tests rely on the press alone to remove entries.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class ImageListPanelTest : public testing::Test {
protected:
    // Members are constructed in declaration order (dir, prompts, model, loader, manager, panel),
    // not in initializer order. Moving panel or manager above the objects they receive would hand
    // them unconstructed references.
    ImageListPanelTest()
        : loader(ImageListDelegate::ThumbnailBox()), manager(prompts), panel(model, &manager, loader, prompts)
    {
        manager.setBreathInterval(0);
        // Counts every request for files and returns chosenFiles. An empty list is how the tests
        // model a cancelled dialog.
        panel.selectImageFiles = [this] {
            ++fileDialogs;
            return chosenFiles;
        };
    }

    // mkpath creates parent folders for nested names such as "album/sub/b.jpg". Only the JPEG head
    // is written, and the absolute path is returned for comparison with model rows.
    QString picture(const QString &relative)
    {
        const QString file = dir.filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        WriteTestFile(file, kJpegHead);
        return file;
    }

    void fill(const QStringList &files)
    {
        // Clearing first makes every case start from exactly the given list. The label and tip
        // checks right after rely on the panel following model changes at once.
        model.clear();
        model.append(files);
    }
    // Adds rows to the current selection without clearing it, so tests clear the selection between
    // cases.
    void select(const QList<int> &rows)
    {
        for (int row : rows)
            panel.iem->selectionModel()->select(model.index(row), QItemSelectionModel::Select);
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : panel.iem->selectionModel()->selectedIndexes())
            rows << index.row();
        // Sorted so comparisons do not depend on the order selectedIndexes returns.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QTemporaryDir dir;
    FakePrompts prompts;
    ImageListModel model;
    ThumbnailLoader loader;
    ImageListManager manager;
    ImageListPanel panel;
    QStringList chosenFiles;
    int fileDialogs = 0;
};

// These paths do not exist on disk; fill() puts them straight into the model, which keeps them as
// given.
const QStringList kSix = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg", "/p/f.jpg"};

// The label uses "N images" even for one image and "No images" for zero. The tip is hidden exactly
// when the list has entries.
TEST_F(ImageListPanelTest, CountAndTipFollowTheList)
{
    const struct {
        int count;
        QString label;
    } cases[] = {{3, "3 images"}, {1, "1 images"}, {0, "No images"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        fill(kSix.mid(0, c.count));
        EXPECT_EQ(panel.lbl_imagecount->text(), c.label);
        EXPECT_EQ(panel.panel_tip->isHidden(), c.count > 0);
    }
    EXPECT_TRUE(panel.lbl_imagecount->alignment() & Qt::AlignRight);
    EXPECT_EQ(panel.panel_tip->lbl_Tip->text(), "Click here  to add images");
    EXPECT_EQ(panel.panel_tip->lbl_dragTip->text(), "or drag'n'drop your images here ");
}

// Sorting, the "Remove" button and "Remove all" need only a non-empty list, while "Remove" items
// need a selection. Front is off for the first row and back for the last. Two selected rows
// disable both moves, and adding is always enabled.
TEST_F(ImageListPanelTest, CommandsAreEnabledByCountAndSelection)
{
    const struct {
        const char *name;
        int count;
        QList<int> selected;
        bool listCommands; // sort, "Remove" button, "Remove all"
        bool remove;       // "Remove" items
        bool front, back;
    } cases[] = {
        {"empty", 0, {}, false, false, false, false},
        {"none selected", 4, {}, true, false, false, false},
        {"first of several", 4, {0}, true, true, false, true},
        {"middle", 4, {2}, true, true, true, true},
        {"last", 4, {3}, true, true, true, false},
        {"the only entry", 1, {0}, true, true, false, false},
        {"two selected", 4, {1, 2}, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill(kSix.mid(0, c.count));
        select(c.selected);
        EXPECT_EQ(panel.btn_sort->isEnabled(), c.listCommands);
        EXPECT_EQ(panel.Button_Remove->isEnabled(), c.listCommands);
        EXPECT_EQ(panel.iemSortBy->menuAction()->isEnabled(), c.listCommands);
        EXPECT_EQ(panel.mni_removeAll->isEnabled(), c.listCommands);
        EXPECT_EQ(item(panel.skpm_remove, "Remove all")->isEnabled(), c.listCommands);
        EXPECT_EQ(item(panel.skpm_iem, "Remove all")->isEnabled(), c.listCommands);
        EXPECT_EQ(panel.mni_remove->isEnabled(), c.remove);
        EXPECT_EQ(item(panel.skpm_remove, "Remove")->isEnabled(), c.remove);
        EXPECT_EQ(item(panel.skpm_iem, "Remove")->isEnabled(), c.remove);
        EXPECT_EQ(panel.btn_ImageFront->isEnabled(), c.front);
        EXPECT_EQ(panel.btn_ImageBack->isEnabled(), c.back);
        EXPECT_TRUE(panel.Button_Add->isEnabled());
        EXPECT_TRUE(panel.mni_add->isEnabled());
        // select() only adds rows, so the selection is cleared before the next case.
        panel.iem->clearSelection();
    }
}

// Captions differ between menus: the view's "Sort by" menu reads "Date modified " with a trailing
// space. Several items also carry padding and mnemonics, all matched exactly.
TEST_F(ImageListPanelTest, MenusReadExactly)
{
    EXPECT_EQ(captions(panel.skpm_add), QStringList({"Add", "Add folder"}));
    EXPECT_EQ(captions(panel.skpm_remove), QStringList({"Remove", "Remove all"}));
    EXPECT_EQ(captions(panel.skpm_sort),
              QStringList({"Name", "Date modified", "Type", "Size", "-", "Ascending", "Descending"}));
    EXPECT_EQ(captions(panel.skpm_iem),
              QStringList({"Add", "Add folder", "-", "Remove", "Remove all", "-", "Sort by >"}));
    EXPECT_EQ(captions(panel.iemSortBy),
              QStringList({"Name", "Date modified ", "Type", "Size", "-", "Ascending", "Descending"}));
    EXPECT_EQ(panel.mni_add->text(), "&Add");
    EXPECT_EQ(panel.mni_addFolder->text(), "Add &folder     ");
    EXPECT_EQ(panel.mni_remove->text(), "Remove         ");
    EXPECT_EQ(panel.mni_removeAll->text(), "&Remove all   ");
    EXPECT_EQ(panel.title(), "Image List");
    EXPECT_EQ(panel.Button_Add->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(panel.Button_Remove->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(panel.btn_sort->popupMode(), QToolButton::InstantPopup);

    // The sort restored from the settings checks its items in both menus.
    EXPECT_EQ(checkedItems(panel.skpm_sort), QStringList({"Name", "Ascending"}));
    // Setting the sort in code must update the checks in both menus, not just in one.
    panel.setIem_sm(smBySize);
    panel.setIem_st(stDescend);
    EXPECT_EQ(checkedItems(panel.skpm_sort), QStringList({"Size", "Descending"}));
    EXPECT_EQ(checkedItems(panel.iemSortBy), QStringList({"Size", "Descending"}));
}

// A pick in either menu checks the matching item in the other and updates iem_sm or iem_st. With
// Name and Descending, c, A, b becomes c, b, A.
TEST_F(ImageListPanelTest, BothSortMenusShowOneChoiceAndEveryPickSorts)
{
    fill({"/p/c.jpg", "/p/A.jpg", "/p/b.jpg"});
    item(panel.iemSortBy, "Date modified ")->trigger();
    EXPECT_EQ(checkedItems(panel.skpm_sort), QStringList({"Date modified", "Ascending"}));
    EXPECT_EQ(checkedItems(panel.iemSortBy), QStringList({"Date modified ", "Ascending"}));
    EXPECT_EQ(panel.iem_sm(), smByDateModified);

    item(panel.skpm_sort, "Descending")->trigger();
    EXPECT_EQ(checkedItems(panel.iemSortBy), QStringList({"Date modified ", "Descending"}));
    EXPECT_EQ(panel.iem_st(), stDescend);

    item(panel.iemSortBy, "Name")->trigger();
    EXPECT_EQ(checkedItems(panel.skpm_sort), QStringList({"Name", "Descending"}));
    EXPECT_EQ(panel.iem_sm(), smByName);
    EXPECT_EQ(model.fileNames(), QStringList({"/p/c.jpg", "/p/b.jpg", "/p/A.jpg"}));

    // Picking the checked item again sorts again.
    model.move(0, 2);
    item(panel.skpm_sort, "Name")->trigger();
    EXPECT_EQ(model.fileNames(), QStringList({"/p/c.jpg", "/p/b.jpg", "/p/A.jpg"}));
}

// The selection follows the files rather than the rows: e and a move from rows 0 and 3 to rows 4
// and 0. At most one selectionChanged signal is allowed for the whole sort.
TEST_F(ImageListPanelTest, ASortKeepsTheSelectedFilesSelected)
{
    fill({"/p/e.jpg", "/p/b.jpg", "/p/d.jpg", "/p/a.jpg", "/p/c.jpg"});
    select({0, 3}); // e and a
    int selectionChanges = 0;
    QObject::connect(panel.iem->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [&] { ++selectionChanges; });
    item(panel.skpm_sort, "Name")->trigger();
    EXPECT_EQ(model.fileNames(), QStringList({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg"}));
    EXPECT_EQ(selectedRows(), QList<int>({0, 4}));
    EXPECT_LE(selectionChanges, 1);
}

TEST_F(ImageListPanelTest, DeleteRemovesTheSelectedEntries)
{
    fill(kSix.mid(0, 3));
    select({1});
    pressDelete(panel.iem);
    EXPECT_EQ(model.fileNames(), QStringList({"/p/a.jpg", "/p/c.jpg"}));
    EXPECT_EQ(panel.lbl_imagecount->text(), "2 images");
}

// With no manager, each command shows exactly one error with only an OK button and leaves the list
// unchanged. Add paths and remove paths use different texts.
TEST_F(ImageListPanelTest, WithoutAManagerTheCommandsSaySoAndChangeNothing)
{
    ImageListPanel bare(model, nullptr, loader, prompts);
    bare.selectImageFiles = [] { return QStringList({"/p/new.jpg"}); };
    // Returning true accepts the folder, so the command reaches the missing manager instead of
    // stopping at a cancel.
    bare.selectFolder = [](QString &, bool &) { return true; };

    // Delete in an empty view does nothing at all, not even the message.
    pressDelete(bare.iem);
    EXPECT_TRUE(prompts.messages.isEmpty());

    fill(kSix.mid(0, 2));
    // A selection gives "Remove" and Delete something to act on. Delete in an empty view was shown
    // above to do nothing at all.
    bare.iem->selectionModel()->select(model.index(0), QItemSelectionModel::Select);
    const struct {
        const char *name;
        std::function<void()> command;
        QString message;
    } cases[] = {
        {"add files", [&] { bare.AddImageSelectedClick(); }, "ImageManager.dll is invalid."},
        {"add folder", [&] { bare.AddImageFolderClick(); }, "ImageManager.dll is invalid."},
        {"drop", [&] { emit bare.iem->filesDropped({"/p/new.jpg"}); }, "ImageManager.dll is invalid."},
        {"remove", [&] { bare.RemoveImageSelectedClick(); }, "Can't load ImageManager.dll"},
        {"remove all", [&] { bare.RemoveImageAllClick(); }, "Can't load ImageManager.dll"},
        {"delete key", [&] { pressDelete(bare.iem); }, "Can't load ImageManager.dll"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        c.command();
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(prompts.messages.at(0).text, c.message);
        EXPECT_EQ(prompts.messages.at(0).icon, MessageIcon::Error);
        EXPECT_EQ(prompts.messages.at(0).buttons, MessageButtons(MessageButton::OK));
        EXPECT_EQ(model.fileNames(), kSix.mid(0, 2));
    }

    // Cancel in the file dialog: no message either.
    prompts.messages.clear();
    // An empty pick ends the command before the missing manager is noticed.
    bare.selectImageFiles = [] { return QStringList(); };
    bare.AddImageSelectedClick();
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// The add must emit controlsEnabledChanged(false) and then (true). The prompts hook records, while
// the add is in progress, that thumbnails are paused and the tip is hidden. Afterwards the loader
// resumes and the selection is empty.
TEST_F(ImageListPanelTest, AddingRunsWithTheWindowDisabledAndThumbnailsWaiting)
{
    fill({});
    chosenFiles = {picture("one.jpg"), picture("two.jpg")};
    QList<bool> controls;
    QObject::connect(&panel, &ImageListPanel::controlsEnabledChanged, [&](bool enabled) { controls << enabled; });
    bool pausedWhileAdding = false, tipHiddenWhileAdding = false;
    prompts.onEvent = [&](int) {
        pausedWhileAdding = loader.isPaused();
        tipHiddenWhileAdding = panel.panel_tip->isHidden();
    };

    panel.Button_Add->click();
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(model.fileNames(), chosenFiles);
    EXPECT_EQ(controls, QList<bool>({false, true}));
    EXPECT_TRUE(pausedWhileAdding);
    EXPECT_TRUE(tipHiddenWhileAdding);
    EXPECT_FALSE(loader.isPaused());
    EXPECT_TRUE(panel.iem->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(panel.lbl_imagecount->text(), "2 images");

    // While converting, thumbnails stay paused after an add.
    panel.setThumbnailsPaused(true);
    chosenFiles = {picture("three.jpg"), chosenFiles.at(0)};
    select({0});
    panel.mni_add->trigger();
    EXPECT_TRUE(loader.isPaused());
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(prompts.rejectedExisting, QStringList({chosenFiles.at(1)}));
    EXPECT_TRUE(panel.iem->selectionModel()->selectedIndexes().isEmpty());
}

// The chosen file does not exist, so nothing is added and the tip hidden during the add must come
// back.
TEST_F(ImageListPanelTest, AnAddThatAddsNothingShowsTheTipAgain)
{
    fill({});
    chosenFiles = {dir.filePath("missing.jpg")};
    panel.AddImageSelectedClick();
    EXPECT_FALSE(panel.panel_tip->isHidden());
}

TEST_F(ImageListPanelTest, AddFolderUsesAndKeepsThePickersFolderAndBox)
{
    picture("album/a.jpg");
    picture("album/sub/b.jpg");
    const QString album = dir.filePath("album") + u'/';
    panel.setSelFolderDir(QStringLiteral("/start"));
    QString offered;
    bool offeredRecursive = true;
    bool answer = false;
    // The picker receives the panel's folder and recursion flag by reference and writes its choice
    // back. The return value says whether the user accepted.
    panel.selectFolder = [&](QString &folder, bool &recursive) {
        offered = folder;
        offeredRecursive = recursive;
        folder = album;
        recursive = true;
        return answer;
    };

    // The cancelled pick was offered "/start" with recursion off and adds nothing.
    panel.mni_addFolder->trigger(); // cancelled
    EXPECT_EQ(offered, "/start");
    EXPECT_FALSE(offeredRecursive);
    EXPECT_EQ(model.count(), 0);

    answer = true;
    // Reset so the second pick does not depend on whether the cancelled one kept the folder the
    // hook wrote.
    panel.setSelFolderDir(QStringLiteral("/start"));
    panel.setBRecursive(false);
    item(panel.skpm_iem, "Add folder")->trigger();
    // Recursion finds sub/b.jpg after a.jpg. The panel then keeps the picked folder and the
    // recursion choice for the next pick.
    EXPECT_EQ(model.fileNames(), QStringList({album + "a.jpg", album + "sub/b.jpg"}));
    EXPECT_EQ(panel.selFolderDir(), album);
    EXPECT_TRUE(panel.bRecursive());
}

// A single click on the empty view, or on the tip, asks for files only while the list is empty. A
// double-click asks even when entries exist.
TEST_F(ImageListPanelTest, ClicksAskForFilesOnAnEmptyListAndDoubleClicksAlways)
{
    const QPoint corner(5, 5);
    fill({});
    click(panel.iem->viewport(), corner);
    EXPECT_EQ(fileDialogs, 1);
    click(panel.panel_tip, QPoint(2, 2));
    EXPECT_EQ(fileDialogs, 2);

    fill(kSix.mid(0, 2));
    click(panel.iem->viewport(), corner);
    EXPECT_EQ(fileDialogs, 2);
    sendMouse(panel.iem->viewport(), QEvent::MouseButtonDblClick, corner);
    EXPECT_EQ(fileDialogs, 3);
}

// Back and front move the selected entry one place, and the selection follows it. Each button
// turns off once the entry reaches that end.
TEST_F(ImageListPanelTest, MoveButtonsMoveTheSelectedEntryOnePlace)
{
    fill(kSix.mid(0, 3));
    select({1});
    panel.btn_ImageBack->click();
    EXPECT_EQ(model.fileNames(), QStringList({"/p/a.jpg", "/p/c.jpg", "/p/b.jpg"}));
    EXPECT_EQ(selectedRows(), QList<int>({2}));
    EXPECT_FALSE(panel.btn_ImageBack->isEnabled());
    EXPECT_TRUE(panel.btn_ImageFront->isEnabled());

    panel.btn_ImageFront->click();
    panel.btn_ImageFront->click();
    EXPECT_EQ(model.fileNames(), QStringList({"/p/b.jpg", "/p/a.jpg", "/p/c.jpg"}));
    EXPECT_EQ(selectedRows(), QList<int>({0}));
    EXPECT_FALSE(panel.btn_ImageFront->isEnabled());

    // The slot chooses its direction from the sender, so any other sender leaves the order
    // unchanged.
    panel.MoveImageClick(&panel); // any other sender
    EXPECT_EQ(model.fileNames(), QStringList({"/p/b.jpg", "/p/a.jpg", "/p/c.jpg"}));
}

TEST_F(ImageListPanelTest, DroppedFilesAndUndecodableEntriesChangeTheList)
{
    fill({});
    const QStringList dropped = {picture("x.jpg"), picture("y.jpg")};
    emit panel.iem->filesDropped(dropped);
    EXPECT_EQ(model.fileNames(), dropped);

    // A failed thumbnail removes that entry from the list, and the count label follows.
    emit loader.thumbnailFailed(dropped.at(0));
    EXPECT_EQ(model.fileNames(), QStringList({dropped.at(1)}));
    EXPECT_EQ(panel.lbl_imagecount->text(), "1 images");
}

TEST_F(ImageListPanelTest, EveryControlHasAnAccessibleName)
{
    fill(kSix.mid(0, 1));
    // Only buttons, labels and the list view are checked; other widgets are skipped.
    for (QWidget *widget : panel.findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLabel *>(widget) && widget != panel.iem)
            continue;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    }
    EXPECT_EQ(panel.btn_ImageFront->accessibleName(), "Move front");
    EXPECT_EQ(panel.btn_ImageBack->accessibleName(), "Move back");
    // The count label's accessible name tracks its text.
    EXPECT_EQ(panel.lbl_imagecount->accessibleName(), "1 images");
}

} // namespace
