/*
 * Builds the panel's widgets and menus, sends each add, remove, sort and move command to the
 * manager, and keeps the enabled commands, the tip and the count in step with the model and the
 * selection. The constructor's order matters: buildMenus makes the menus that buildLayout puts on
 * the buttons, and UpdateImageListState needs every widget to exist. The chosen sort is held in
 * iem_sm_ and iem_st_ and shown by two sets of sort items, the button's and the view's, which
 * every setter and SortImagesClick check together.
 */
#include "app/ImageListPanel.h"

#include "app/ImageListFileDialog.h"
#include "app/ImageListTip.h"
#include "app/ImageListView.h"
#include "engine/UserPrompts.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"
#include "imagelist/ui/TselectFolderDlg.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// With MenuButtonPopup a click on the button's body emits clicked and its arrow opens the menu;
// with InstantPopup any click opens the menu.
QToolButton *menuButton(const QString &name, const QString &caption, QMenu *menu, QToolButton::ToolButtonPopupMode mode,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setMenu(menu);
    button->setPopupMode(mode);
    return button;
}

// The position of item in items, or -1 when it is not there: the third key of a menu gives 2.
template <size_t N>
int positionOf(const std::array<QAction *, N> &items, const QAction *item)
{
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int(found - items.begin());
}

} // namespace

ImageListPanel::ImageListPanel(ImageListModel &model, ImageListManager *manager, ThumbnailLoader &loader,
                               UserPrompts &prompts, QWidget *parent)
    : QGroupBox(tr("Image List"), parent), model_(model), manager_(manager), loader_(loader), prompts_(prompts)
{
    setObjectName(QStringLiteral("gp_imageList"));
    setAccessibleName(title());

    // The view is created first because the tip lives on its viewport and buildLayout places it.
    iem = new ImageListView(model_, loader_, this);
    iem->setObjectName(QStringLiteral("iem"));
    iem->setAccessibleName(tr("Image list"));
    iem->setContextMenuPolicy(Qt::CustomContextMenu);
    // As a child of the viewport the tip is centred on the visible area of the list and drawn over
    // it.
    panel_tip = new ImageListTip(iem->viewport());

    // buildMenus must come first: buildLayout hands skpm_add, skpm_remove and skpm_sort to the
    // buttons.
    buildMenus();
    buildLayout();
    // Tab follows the layout: the buttons above the list first.
    setTabOrder(btn_ImageBack, iem);

    // imageFilter_ is read on each call, so setImageFilter still counts after construction.
    selectImageFiles = [this] { return SelectImageFiles(this, imageFilter_); };
    // AddImageFolderClick passes selFolderDir_ and bRecursive_ here, so on OK the picker's choice
    // is stored for the next run.
    selectFolder = [this](QString &folder, bool &recursive) {
        return SelectFolder(folder, recursive, skinName_, kFolderShowRecursive | kFolderShowOk | kFolderShowCancel,
                            tr("Select a folder"), this);
    };

    // The position comes in viewport coordinates, hence the viewport's mapping to the screen.
    connect(iem, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { skpm_iem->popup(iem->viewport()->mapToGlobal(pos)); });
    connect(iem, &ImageListView::filesDropped, this, &ImageListPanel::AddDroppedFiles);
    connect(iem, &ImageListView::imageUndecodable, this, &ImageListPanel::removeUndecodable);
    // The view reports every left release; only on an empty list does it open the dialog.
    connect(iem, &ImageListView::viewClicked, this, [this] {
        if (model_.count() == 0)
            AddImageSelectedClick();
    });
    connect(iem, &ImageListView::viewDoubleClicked, this, &ImageListPanel::AddImageSelectedClick);
    connect(iem, &ImageListView::deletePressed, this, [this] {
        if (model_.count() > 0)
            RemoveImageSelectedClick();
    });
    connect(panel_tip, &ImageListTip::clicked, this, &ImageListPanel::AddImageSelectedClick);

    // Moving or re-laying rows changes which end the selected entry sits at, so these model
    // signals refresh the move buttons too.
    const auto selectionChanged = [this] { SelectImageChange(iem->selectedIndex()); };
    connect(iem->selectionModel(), &QItemSelectionModel::selectionChanged, this, selectionChanged);
    // However the list changes (a command, a thumbnail that cannot be decoded, a drag), the
    // count, the tip and the enabled commands follow.
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &ImageListPanel::UpdateImageListState);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &ImageListPanel::UpdateImageListState);
    connect(&model_, &QAbstractItemModel::modelReset, this, &ImageListPanel::UpdateImageListState);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, selectionChanged);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, selectionChanged);

    UpdateImageListState();
}

// Adds four checkable keys, a separator and two checkable directions to menu, each set in its own
// exclusive group owned by the menu. The initial checks come from iem_sm_ and iem_st_, and every
// item calls SortImagesClick with itself so that one slot serves both menus.
ImageListPanel::SortItems ImageListPanel::addSortItems(QMenu *menu, const QString &dateCaption)
{
    SortItems items;
    auto *keys = new QActionGroup(menu);
    const QString keyCaptions[] = {tr("Name"), dateCaption, tr("Type"), tr("Size")};
    for (size_t k = 0; k < items.keys.size(); ++k) {
        items.keys[k] = menu->addAction(keyCaptions[k]);
        items.keys[k]->setCheckable(true);
        keys->addAction(items.keys[k]);
    }
    menu->addSeparator();
    auto *directions = new QActionGroup(menu);
    const QString directionCaptions[] = {tr("Ascending"), tr("Descending")};
    for (size_t d = 0; d < items.directions.size(); ++d) {
        items.directions[d] = menu->addAction(directionCaptions[d]);
        items.directions[d]->setCheckable(true);
        directions->addAction(items.directions[d]);
    }
    // iem_sm_ and iem_st_ are used as positions here; setIem_sm and setIem_st keep them in range.
    items.keys[iem_sm_]->setChecked(true);
    items.directions[iem_st_]->setChecked(true);
    // Every non-separator of menu gets the slot, so menu must hold nothing but these items.
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            connect(item, &QAction::triggered, this, [this, item] { SortImagesClick(item); });
    return items;
}

// Four menus: the Add and Remove button menus, the Sort button menu and the view's context menu,
// which repeats the same commands with its own "Sort by" submenu. The mni_ actions are only
// created here; the main window places them.
void ImageListPanel::buildMenus()
{
    skpm_add = new QMenu(this);
    skpm_add->setObjectName(QStringLiteral("skpm_add"));
    addItem_ = skpm_add->addAction(tr("Add"), this, &ImageListPanel::AddImageSelectedClick);
    addFolderItem_ = skpm_add->addAction(tr("Add folder"), this, &ImageListPanel::AddImageFolderClick);

    skpm_remove = new QMenu(this);
    skpm_remove->setObjectName(QStringLiteral("skpm_remove"));
    removeItem_ = skpm_remove->addAction(tr("Remove"), this, &ImageListPanel::RemoveImageSelectedClick);
    removeAllItem_ = skpm_remove->addAction(tr("Remove all"), this, &ImageListPanel::RemoveImageAllClick);

    skpm_sort = new QMenu(this);
    skpm_sort->setObjectName(QStringLiteral("skpm_sort"));
    buttonSort_ = addSortItems(skpm_sort, tr("Date modified"));

    skpm_iem = new QMenu(this);
    skpm_iem->setObjectName(QStringLiteral("skpm_iem"));
    iemAdd_ = skpm_iem->addAction(tr("Add"), this, &ImageListPanel::AddImageSelectedClick);
    iemAddFolder_ = skpm_iem->addAction(tr("Add folder"), this, &ImageListPanel::AddImageFolderClick);
    skpm_iem->addSeparator();
    iemRemove_ = skpm_iem->addAction(tr("Remove"), this, &ImageListPanel::RemoveImageSelectedClick);
    iemRemoveAll_ = skpm_iem->addAction(tr("Remove all"), this, &ImageListPanel::RemoveImageAllClick);
    skpm_iem->addSeparator();
    iemSortBy = skpm_iem->addMenu(tr("Sort by"));
    iemSortBy->setObjectName(QStringLiteral("iemSortBy"));
    viewSort_ = addSortItems(iemSortBy, tr("Date modified "));

    // These actions are connected directly, not taken from a menu, so they work wherever the main
    // window adds them.
    mni_add = new QAction(tr("&Add"), this);
    mni_add->setObjectName(QStringLiteral("mni_add"));
    connect(mni_add, &QAction::triggered, this, &ImageListPanel::AddImageSelectedClick);
    mni_addFolder = new QAction(tr("Add &folder     "), this);
    mni_addFolder->setObjectName(QStringLiteral("mni_addFolder"));
    connect(mni_addFolder, &QAction::triggered, this, &ImageListPanel::AddImageFolderClick);
    mni_remove = new QAction(tr("Remove         "), this);
    mni_remove->setObjectName(QStringLiteral("mni_remove"));
    connect(mni_remove, &QAction::triggered, this, &ImageListPanel::RemoveImageSelectedClick);
    mni_removeAll = new QAction(tr("&Remove all   "), this);
    mni_removeAll->setObjectName(QStringLiteral("mni_removeAll"));
    connect(mni_removeAll, &QAction::triggered, this, &ImageListPanel::RemoveImageAllClick);
}

void ImageListPanel::buildLayout()
{
    // A click on Add's body opens the dialog at once; its arrow offers Add folder.
    Button_Add = menuButton(QStringLiteral("Button_Add"), tr("Add"), skpm_add, QToolButton::MenuButtonPopup, this);
    connect(Button_Add, &QToolButton::clicked, this, &ImageListPanel::AddImageSelectedClick);
    Button_Remove =
        menuButton(QStringLiteral("Button_Remove"), tr("Remove"), skpm_remove, QToolButton::InstantPopup, this);
    btn_sort = menuButton(QStringLiteral("btn_sort"), tr("Sort"), skpm_sort, QToolButton::InstantPopup, this);

    btn_ImageFront = new QToolButton(this);
    btn_ImageFront->setObjectName(QStringLiteral("btn_ImageFront"));
    btn_ImageFront->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btn_ImageFront->setAccessibleName(tr("Move front"));
    btn_ImageFront->setToolTip(tr("Move front"));
    btn_ImageBack = new QToolButton(this);
    btn_ImageBack->setObjectName(QStringLiteral("btn_ImageBack"));
    btn_ImageBack->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    btn_ImageBack->setAccessibleName(tr("Move back"));
    btn_ImageBack->setToolTip(tr("Move back"));
    // Both arrows share MoveImageClick, which tells them apart by their object names; renaming a
    // button would stop its move.
    for (QToolButton *button : {btn_ImageFront, btn_ImageBack}) {
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, button] { MoveImageClick(button); });
    }

    lbl_imagecount = new QLabel(this);
    lbl_imagecount->setObjectName(QStringLiteral("lbl_imagecount"));
    lbl_imagecount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *commands = new QHBoxLayout;
    commands->addWidget(Button_Add);
    commands->addWidget(Button_Remove);
    commands->addWidget(btn_sort);
    commands->addSpacing(8);
    commands->addWidget(btn_ImageFront);
    commands->addWidget(btn_ImageBack);
    commands->addStretch(1);
    commands->addWidget(lbl_imagecount);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    // The list takes all height left under the command row.
    layout->addWidget(iem, 1);
}

// An out-of-range mode is ignored, leaving both menus unchanged. Checking one item of an exclusive
// group unchecks the others; the list itself is not sorted again.
void ImageListPanel::setIem_sm(TSortMode mode)
{
    if (mode >= buttonSort_.keys.size())
        return;
    iem_sm_ = mode;
    buttonSort_.keys[mode]->setChecked(true);
    viewSort_.keys[mode]->setChecked(true);
}

void ImageListPanel::setIem_st(TSortType type)
{
    if (type >= buttonSort_.directions.size())
        return;
    iem_st_ = type;
    buttonSort_.directions[type]->setChecked(true);
    viewSort_.directions[type]->setChecked(true);
}

void ImageListPanel::setThumbnailsPaused(bool paused)
{
    // Stored so that addImages can go back to this state after it pauses the loader itself.
    thumbnailsPaused_ = paused;
    loader_.setPaused(paused);
}

void ImageListPanel::showError(const QString &text)
{
    // Shown through the prompts with the application's display name as the title.
    prompts_.showMessage(MessageId::ImageListUnavailable, text, QApplication::applicationDisplayName(), MessageIcon::Error,
                         MessageButton::OK);
}

void ImageListPanel::AddImageSelectedClick()
{
    // Cancel returns before the manager is checked, so a missing manager only shows an error once
    // files were chosen.
    const QStringList files = selectImageFiles();
    if (files.isEmpty())
        return;
    if (!manager_) {
        showError(tr("ImageManager.dll is invalid."));
        return;
    }
    TAddImageInfo info;
    info.Mode = mdAddSelected;
    info.ImageFiles = files;
    addImages(info);
}

void ImageListPanel::AddImageFolderClick()
{
    // The picker has already stored its folder and box in the members when the manager turns out
    // to be missing.
    if (!selectFolder(selFolderDir_, bRecursive_))
        return;
    if (!manager_) {
        showError(tr("ImageManager.dll is invalid."));
        return;
    }
    TAddImageInfo info;
    info.Mode = mdAddFolder;
    info.Dir = selFolderDir_;
    info.Recursive = bRecursive_;
    addImages(info);
}

void ImageListPanel::AddDroppedFiles(const QStringList &files)
{
    // The view sends only non-empty lists of supported local files.
    if (!manager_) {
        showError(tr("ImageManager.dll is invalid."));
        return;
    }
    TAddImageInfo info;
    info.Mode = mdAddSelected;
    info.ImageFiles = files;
    addImages(info);
}

// The common add sequence.
void ImageListPanel::addImages(const TAddImageInfo &info)
{
    // Controls off, tip hidden and thumbnails paused while the manager adds, so decoding does not
    // compete with adding. The guard restores the pause state stored by setThumbnailsPaused rather
    // than a plain false, so a running conversion keeps its pause, and it also runs when AddImages
    // throws.
    emit controlsEnabledChanged(false);
    ShowAddTip(false);
    loader_.setPaused(true);
    {
        // The window comes back even when adding fails.
        const auto restore = qScopeGuard([this] {
            loader_.setPaused(thumbnailsPaused_);
            emit controlsEnabledChanged(true);
        });
        manager_->AddImages(info, &model_);
    }
    // The selection is cleared after adding, and UpdateImageListState shows the tip again when the
    // list is still empty.
    iem->clearSelection();
    UpdateImageListState();
}

void ImageListPanel::removeImages(TRemoveImagesMode mode)
{
    if (!manager_) {
        showError(tr("Can't load ImageManager.dll"));
        return;
    }
    // The manager receives the selection model, so it decides from it which rows mdRemoveSelected
    // removes.
    manager_->RemoveImages(mode, &model_, iem->selectionModel());
    UpdateImageListState();
}

void ImageListPanel::RemoveImageSelectedClick()
{
    removeImages(mdRemoveSelected);
}

void ImageListPanel::RemoveImageAllClick()
{
    removeImages(mdRemoveAll);
}

// Reached from the loader's thumbnailFailed through the view; a file no longer in the list gives
// -1 and is ignored.
void ImageListPanel::removeUndecodable(const QString &file)
{
    const int row = model_.indexOf(file);
    if (row >= 0)
        model_.removeRows({row});
}

void ImageListPanel::SortImagesClick(QAction *item)
{
    // Both menus show the same choice: an item checks its twin in the other menu.
    const int key = std::max(positionOf(buttonSort_.keys, item), positionOf(viewSort_.keys, item));
    const int direction = std::max(positionOf(buttonSort_.directions, item), positionOf(viewSort_.directions, item));
    if (key >= 0) {
        buttonSort_.keys[key]->setChecked(true);
        viewSort_.keys[key]->setChecked(true);
    } else if (direction >= 0) {
        buttonSort_.directions[direction]->setChecked(true);
        viewSort_.directions[direction]->setChecked(true);
    } else {
        return;
    }
    // The stored sort is read back from the button menu, which now matches the view's.
    for (size_t k = 0; k < buttonSort_.keys.size(); ++k)
        if (buttonSort_.keys[k]->isChecked())
            iem_sm_ = TSortMode(k);
    iem_st_ = buttonSort_.directions[stAscend]->isChecked() ? stAscend : stDescend;

    // Rows change with the sort, so the selection is remembered by file name and found again
    // afterwards.
    QStringList selected;
    for (const QModelIndex &index : iem->selectionModel()->selectedIndexes())
        selected << model_.fileName(index.row());
    // Without a manager the checks and the stored sort still change but the order does not.
    if (manager_)
        manager_->SortImages(iem_sm_, iem_st_, &model_);
    QItemSelection again;
    for (const QString &file : std::as_const(selected)) {
        const QModelIndex index = model_.index(model_.indexOf(file));
        if (index.isValid())
            again.select(index, index);
    }
    // ClearAndSelect replaces the old selection; when no file was found again the selection ends
    // up empty.
    iem->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect);
}

// Front moves the entry one row earlier and back one row later: the entry at 3 goes to 2 or 4. A
// target outside 0 to count - 1 does nothing, and so does any sender other than the two buttons.
void ImageListPanel::MoveImageClick(QObject *sender)
{
    const int index = iem->selectedIndex();
    const QString name = sender ? sender->objectName().toLower() : QString();
    int target;
    if (name == QLatin1String("btn_imagefront"))
        target = index - 1;
    else if (name == QLatin1String("btn_imageback"))
        target = index + 1;
    else
        return;
    if (!manager_ || target < 0 || target >= model_.count())
        return;
    manager_->MoveImage(index, target, &model_);
    // Keeps the entry now selected in the middle of the view after the move.
    iem->scrollTo(model_.index(iem->selectedIndex()), QAbstractItemView::PositionAtCenter);
    SelectImageChange(iem->selectedIndex());
}

// Remove commands need at least one selected entry; the arrows need exactly one, not already at
// that end. With five entries, the entry at 4 disables back and the one at 0 disables front.
void ImageListPanel::SelectImageChange(int index)
{
    const qsizetype selected = iem->selectionModel()->selectedIndexes().size();
    for (QAction *remove : {removeItem_, iemRemove_, mni_remove})
        remove->setEnabled(selected > 0);
    btn_ImageFront->setEnabled(selected == 1 && index != 0);
    btn_ImageBack->setEnabled(selected == 1 && index != model_.count() - 1);
}

// Commands that act on the whole list are enabled only while it has entries, the tip shows only
// while it is empty, and the selection-dependent commands are refreshed last.
void ImageListPanel::UpdateImageListState()
{
    const int count = model_.count();
    const bool any = count > 0;
    for (QAction *item : {iemSortBy->menuAction(), removeAllItem_, iemRemoveAll_, mni_removeAll})
        item->setEnabled(any);
    btn_sort->setEnabled(any);
    Button_Remove->setEnabled(any);
    ShowAddTip(!any);
    // The accessible name follows, so a screen reader reads the same count, such as "3 images".
    lbl_imagecount->setText(any ? tr("%1 images").arg(count) : tr("No images"));
    lbl_imagecount->setAccessibleName(lbl_imagecount->text());
    SelectImageChange(iem->selectedIndex());
}

void ImageListPanel::ShowAddTip(bool show)
{
    // Only shows or hides the tip; it places itself when shown.
    panel_tip->setVisible(show);
}
