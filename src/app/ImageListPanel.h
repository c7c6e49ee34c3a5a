#pragma once

#include "imagelist/ImageListManager.h"

#include <QGroupBox>

#include <array>
#include <functional>

class ImageListModel;
class ImageListTip;
class ImageListView;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolButton;
class ThumbnailLoader;
class UserPrompts;

// The "Image List" panel of the main window: the thumbnail view `iem` with its buttons, menus,
// count label and tip, and the commands that fill, empty, sort and reorder the list. Every change
// of the list goes through the manager; the panel decides when it is called and what is shown
// afterwards. Without a manager (nullptr) the commands only say so.
class ImageListPanel : public QGroupBox {
    Q_OBJECT
public:
    ImageListPanel(ImageListModel &model, ImageListManager *manager, ThumbnailLoader &loader, UserPrompts &prompts,
                   QWidget *parent = nullptr);

    // The image filter text of the open-images dialog (app/ImageFilter.h).
    void setImageFilter(const QString &filterText) { imageFilter_ = filterText; }
    // The skin file the folder picker loads.
    void setSkinName(const QString &skinName) { skinName_ = skinName; }
    // The folder picker's folder and its "Include sub-directory" box, kept between runs.
    const QString &selFolderDir() const { return selFolderDir_; }
    void setSelFolderDir(const QString &folder) { selFolderDir_ = folder; }
    bool bRecursive() const { return bRecursive_; }
    void setBRecursive(bool recursive) { bRecursive_ = recursive; }
    // The sort last chosen; the setters check the matching items of both sort menus.
    TSortMode iem_sm() const { return iem_sm_; }
    void setIem_sm(TSortMode mode);
    TSortType iem_st() const { return iem_st_; }
    void setIem_st(TSortType type);
    // Thumbnails wait while a conversion runs (and while images are added).
    void setThumbnailsPaused(bool paused);

    // The dialogs, replaceable so that tests choose without a modal dialog: the files of the
    // open-images dialog (empty for Cancel), and the folder picker on the folder and box state
    // given (true for OK, both updated).
    std::function<QStringList()> selectImageFiles;
    std::function<bool(QString &folder, bool &recursive)> selectFolder;

    ImageListView *iem;
    QToolButton *Button_Add;
    QToolButton *Button_Remove;
    QToolButton *btn_sort;
    QToolButton *btn_ImageFront;
    QToolButton *btn_ImageBack;
    QLabel *lbl_imagecount;
    ImageListTip *panel_tip;
    QMenu *skpm_add;
    QMenu *skpm_remove;
    QMenu *skpm_sort;
    QMenu *skpm_iem;
    QMenu *iemSortBy; // "Sort by" of the view's menu

    // The File menu's commands, for the main window's menu bar.
    QAction *mni_add;
    QAction *mni_addFolder;
    QAction *mni_remove;
    QAction *mni_removeAll;

signals:
    // Adding images runs with the window's controls disabled (false) and enabled again (true):
    // the main window's SetControlsEnabled.
    void controlsEnabledChanged(bool enabled);

public slots:
    void AddImageSelectedClick();
    void AddImageFolderClick();
    void AddDroppedFiles(const QStringList &files);
    void RemoveImageSelectedClick();
    void RemoveImageAllClick();
    void SortImagesClick(QAction *item);
    void MoveImageClick(QObject *sender);
    void SelectImageChange(int index);
    void UpdateImageListState();
    void ShowAddTip(bool show);

private:
    // The items of a sort menu, keys at the positions of TSortMode, directions at those of TSortType.
    struct SortItems {
        std::array<QAction *, 4> keys{};
        std::array<QAction *, 2> directions{};
    };

    void buildMenus();
    void buildLayout();
    SortItems addSortItems(QMenu *menu, const QString &dateCaption);
    void addImages(const TAddImageInfo &info);
    void removeImages(TRemoveImagesMode mode);
    void removeUndecodable(const QString &file);
    void showError(const QString &text);

    ImageListModel &model_;
    ImageListManager *manager_;
    ThumbnailLoader &loader_;
    UserPrompts &prompts_;
    QString imageFilter_;
    QString skinName_;
    QString selFolderDir_;
    bool bRecursive_ = false;
    TSortMode iem_sm_ = smByName;
    TSortType iem_st_ = stAscend;
    bool thumbnailsPaused_ = false;

    QAction *addItem_;       // skpm_add
    QAction *addFolderItem_;
    QAction *removeItem_;    // skpm_remove
    QAction *removeAllItem_;
    QAction *iemAdd_;        // skpm_iem
    QAction *iemAddFolder_;
    QAction *iemRemove_;
    QAction *iemRemoveAll_;
    SortItems buttonSort_;   // skpm_sort
    SortItems viewSort_;     // the view's "Sort by"
};
