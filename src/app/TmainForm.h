#pragma once

#include "app/ProgramData.h"
#include "app/QtPrompts.h"
#include "engine/TQxImageManager.h"
#include "imagelist/ImageListManager.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"
#include "records/ConvertRecords.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ConvertCommand;
class IQxProfileManager;
class MainMenuCommands;
class ProfileCommands;
class ProfileStoreLibrary;
class QToolButton;
class ConvertPanel;
class FormatBar;
class FormatPanels;
class ImageListPanel;
class QComboBox;
class QLabel;
class QAction;
class QScrollArea;
class QToolBar;
class RenamePanel;
class ResizePanel;

// Where the window finds its files; tests point these at their own folders.
struct MainFormOptions {
    QString programFolder;  // holds "data/" and "skin/", ends in "/"
    QString skinOverride;   // a skin file given on the command line, used instead of the stored one
    QString profileLibrary; // the profile store library's full path
};

// The main window: the profile and format toolbars, the image list, the settings panels (format,
// Resize, Rename), the convert panel and the menus. It comes up in a fixed order of steps, keeps
// the user's choices in the settings file and saves them whenever the program ends normally.
class TmainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TmainForm(const MainFormOptions &options, QWidget *parent = nullptr);
    ~TmainForm() override;

    // Adds what the program was given on its command line, the way a file manager's "Open with"
    // hands it over: files as a drop adds them, folders with their own pictures (no sub-folders).
    void AddStartupFiles(const QStringList &arguments);

    // Enables or disables every control of the window, menus included, while a list operation or
    // a job runs.
    void SetControlsEnabled(bool enabled);
    // Shows the panel of `format` and brings the controls that depend on it up to date.
    void ShowFormatPanel();
    // Any change of a setting departs from the selected profile, unless a profile is being applied.
    void ProfileChange();

    // An error box of the window's own commands, captioned "Error"; returns the button pressed.
    MessageButton showError(const QString &text, MessageButtons buttons = MessageButton::OK);

    // Gives the window and every dialog the skin of the file; a file that is no skin changes nothing.
    void applySkin(const QString &file);

    // Settings file: read once at start-up, written whenever the program ends normally.
    void LoadSettings();
    void SaveSettings();

    // True once closing was asked for during a run: the window closes when the run returns.
    bool closePending() const { return closeAfterJob_; }

    // True when start-up could not go on (the profile store would not start): the window is
    // not to be shown and the program ends.
    bool startupFailed() const { return startupFailed_; }

    // The names of the steps of start-up, show and shutdown, in the order they ran.
    const QStringList &lifecycleSteps() const { return lifecycleSteps_; }

    // State kept between runs.
    bool isFill = false;
    bool bAlwaysShow = true;
    qint32 profileIdx = 0;
    TImageFormat format = ifJpg;
    QString skinName;
    QString openImageDir;
    QString desFolderDir;
    QString picturesFolder;
    QString programFolder;
    QString profileFolder;
    std::optional<TProgramInfo> programInfo;

    // The engine and the list.
    QtPrompts prompts;
    ImageListModel imageModel;
    ImageListManager listManager{prompts};
    ThumbnailLoader thumbnailLoader;
    std::unique_ptr<TQxImageManager> imageManager;
    std::unique_ptr<ProfileStoreLibrary> profileLibrary;
    IQxProfileManager *profileManager = nullptr; // the library's store; none without the library

    // Controls.
    QToolBar *tlb_profile;
    QComboBox *cbb_profileList;
    QToolButton *btn_saveProfile;
    QToolButton *btn_deleteProfile;
    FormatBar *tlbFormat;
    ImageListPanel *imageList;
    QScrollArea *settingsPanel;
    FormatPanels *formatPanels;
    ResizePanel *gp_resize;
    RenamePanel *gp_rename;
    ConvertPanel *convertPanel;
    QAction *mni_Alwaysshowdialogwhenconvertioniscompleted;

    // The commands of the Convert panel, the profile toolbar and the menus.
    std::unique_ptr<ConvertCommand> convert;
    std::unique_ptr<ProfileCommands> profiles;
    std::unique_ptr<MainMenuCommands> menuCommands;

    // Opens a folder or an address with the desktop's program for it; tests replace it.
    std::function<bool(const QUrl &url)> openUrl;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void step(const char *name) { lifecycleSteps_ << QString::fromLatin1(name); }
    void loadDefaultSkin();
    void readProgramFiles();
    void BuildFormatBar();
    void CreateManagers(const QString &profileLibraryFile);
    void buildLayout();
    void buildMenus();
    // Everything the program must do when it ends normally: saves the settings once.
    void shutdown();

    QStringList lifecycleSteps_;
    QList<QPointer<QAction>> disabledActions_;
    bool busy_ = false;
    bool shown_ = false;
    bool startupFailed_ = false;
    bool shutDown_ = false;
    bool closeAfterJob_ = false;
};
