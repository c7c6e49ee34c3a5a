/*
 * Builds and runs the main window. buildLayout and buildMenus create the toolbars, image list,
 * settings panels, convert panel and menus, and connect them to command objects that hold the
 * window by reference. Start-up then runs in fixed steps: it reads the program data and image
 * filter, opens the profile store and the engine, fills the lists and applies the stored settings,
 * and step records each one for lifecycleSteps. SetControlsEnabled and closeEvent together make a
 * close asked for during a run wait until the run returns. shutdown runs once, whether from
 * closing, quitting or destruction, and saves the settings before the store and the engine go
 * down.
 */
#include "app/TmainForm.h"

#include "app/ConvertCommand.h"
#include "app/ConvertPanel.h"
#include "app/FormatBar.h"
#include "app/FormatPanels.h"
#include "app/ImageFilter.h"
#include "app/ImageListDelegate.h"
#include "app/ImageListPanel.h"
#include "app/MainMenuCommands.h"
#include "app/ProfileCommands.h"
#include "app/ProfileStoreLibrary.h"
#include "app/RenamePanel.h"
#include "app/ResizePanel.h"
#include "app/WindowSettings.h"
#include "app/WindowSettingsApplier.h"
#include "engine/ui/SkinApplier.h"
#include "engine/ui/TprocessDlg.h"
#include "imaging/io/CodecRegistry.h"
#include "util/FileSystem.h"
#include "util/IniFile.h"
#include "util/UnitUtility.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The commands of the menus, sub-menus included.
QList<QAction *> menuActions(const QList<QAction *> &items)
{
    // Recurses into each sub-menu, so that its commands are listed in its place; the sub-menu's
    // own action and all separators are left out. E.g. a File menu with Add, a separator and a
    // "Convert to" sub-menu of three actions yields Add plus those three.
    QList<QAction *> commands;
    for (QAction *item : items) {
        if (item->menu())
            commands << menuActions(item->menu()->actions());
        else if (!item->isSeparator())
            commands << item;
    }
    return commands;
}

} // namespace

// Members are built before the body: prompts gets the window as parent and listManager takes
// prompts, so the body can already hand them to the panels.
TmainForm::TmainForm(const MainFormOptions &options, QWidget *parent)
    // Thumbnails as many device pixels large as their cells, so that they stay sharp at 200 %.
    : QMainWindow(parent), programFolder(options.programFolder), prompts(this),
      thumbnailLoader(ImageListDelegate::ThumbnailBox() * qApp->devicePixelRatio())
{
    setWindowTitle(tr("Velmoz Image Resizer"));
    // The default opener; tests overwrite openUrl after construction.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // buildLayout must come before buildMenus, since the File menu takes imageList's actions and
    // the format bar's Convert-to menu, and buildLayout makes menuCommands.
    buildLayout();
    buildMenus();

    // Start-up, in this order: each step may rely on what the ones before it set up.
    loadDefaultSkin();
    readProgramFiles();
    BuildFormatBar();
    CreateManagers(options.profileLibrary);
    // When the profile store will not initialize, the remaining steps are skipped and the session
    // and quit hooks are never connected; the caller checks startupFailed, and the destructor
    // still calls shutdown, which then saves no settings.
    if (startupFailed_)
        return;
    step("FillFormatLists");
    formatPanels->FillFormatLists();
    step("FillResampleList");
    gp_resize->FillResampleList();
    step("FillRenameLists");
    gp_rename->FillRenameLists();
    // Stored settings come before the command-line skin, so that the command-line skin is applied
    // last.
    LoadSettings();
    if (!options.skinOverride.isEmpty())
        applySkin(options.skinOverride);
    // Without a loaded profile library, start-up goes on with no profiles.
    if (profileManager) {
        step("LoadProfiles");
        profileManager->LoadProfiles();
    }
    step("UpdateImageListState");
    imageList->UpdateImageListState();
    step("FillProfileList");
    profiles->FillProfileList();
    // The JPEG panel first, so that every panel's controls are in their first state; the
    // window shows the kept format's panel when it is shown.
    step("PressFirstFormat");
    // format is saved and put back around the press because the formatClicked handler assigns the
    // pressed format; showEvent later presses the kept one.
    const TImageFormat kept = format;
    tlbFormat->press(ifJpg);
    format = kept;
    // Files dropped on the list arrive through the view's own drop handling (ImageListView).

    // A session that ends (logging out) ends the program as closing the window does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { SaveSettings(); });
    // commitDataRequest only saves, since the session may still be cancelled; aboutToQuit runs the
    // full shutdown, and shutDown_ makes later calls from closeEvent or the destructor do nothing.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TmainForm::shutdown);
}

TmainForm::~TmainForm()
{
    // Covers a window destroyed without being closed; after an earlier close or quit this returns
    // at once.
    shutdown();
}

void TmainForm::buildLayout()
{
    tlb_profile = new QToolBar(tr("Profile"), this);
    tlb_profile->setObjectName(QStringLiteral("tlb_profile"));
    tlb_profile->setMovable(false);
    auto *profileLabel = new QLabel(tr("Profile:"), tlb_profile);
    cbb_profileList = new QComboBox(tlb_profile);
    cbb_profileList->setObjectName(QStringLiteral("cbb_profileList"));
    cbb_profileList->setMaxVisibleItems(20);
    cbb_profileList->setMinimumContentsLength(16);
    cbb_profileList->setAccessibleName(tr("Profile"));
    profileLabel->setBuddy(cbb_profileList);
    btn_saveProfile = new QToolButton(tlb_profile);
    btn_saveProfile->setObjectName(QStringLiteral("btn_saveProfile"));
    btn_saveProfile->setText(tr("Save Profile"));
    btn_deleteProfile = new QToolButton(tlb_profile);
    btn_deleteProfile->setObjectName(QStringLiteral("btn_deleteProfile"));
    btn_deleteProfile->setText(tr("Delete Profile"));
    btn_deleteProfile->setEnabled(false);
    for (QToolButton *button : {btn_saveProfile, btn_deleteProfile})
        button->setAccessibleName(button->text());
    tlb_profile->addWidget(profileLabel);
    tlb_profile->addWidget(cbb_profileList);
    tlb_profile->addWidget(btn_saveProfile);
    tlb_profile->addWidget(btn_deleteProfile);

    tlbFormat = new FormatBar(this);
    tlbFormat->setMovable(false);
    // The profile toolbar above the format toolbar: side by side they do not fit the window's
    // smallest width.
    addToolBar(Qt::TopToolBarArea, tlb_profile);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tlbFormat);

    // The image list shares the window's model, list manager, thumbnail loader and prompts, which
    // are members already built by the time this body runs.
    imageList = new ImageListPanel(imageModel, &listManager, thumbnailLoader, prompts, this);

    auto *settings = new QWidget;
    settings->setObjectName(QStringLiteral("panel_settings"));
    formatPanels = new FormatPanels(settings);
    gp_resize = new ResizePanel(settings);
    gp_rename = new RenamePanel(settings);
    auto *stack = new QVBoxLayout(settings);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(formatPanels);
    stack->addWidget(gp_resize);
    stack->addWidget(gp_rename);
    stack->addStretch(1);
    settingsPanel = new QScrollArea(this);
    settingsPanel->setObjectName(QStringLiteral("sb_settings"));
    settingsPanel->setWidget(settings);
    settingsPanel->setWidgetResizable(true);
    settingsPanel->setFrameShape(QFrame::NoFrame);
    settingsPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area stays at least 20 pixels wider than the panels' smallest width; with
    // horizontal scrolling off, a narrower area would cut the panels on the right.
    settingsPanel->setMinimumWidth(settings->minimumSizeHint().width() + 20);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(imageList);
    split->addWidget(settingsPanel);
    // With these stretch factors, resizing the window widens or narrows only the image list; the
    // settings column keeps its width, and neither side can be collapsed away.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);

    convertPanel = new ConvertPanel(this);
    // The command objects take the window by reference, so they are made only after every control
    // they connect to exists; their unique_ptr members destroy them with the window.
    convert = std::make_unique<ConvertCommand>(*this);
    profiles = std::make_unique<ProfileCommands>(*this);
    menuCommands = std::make_unique<MainMenuCommands>(*this);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(6, 4, 6, 4);
    column->addWidget(split, 1);
    column->addWidget(convertPanel);
    setCentralWidget(central);

    // A click on the format bar makes that format current and brings every dependent panel up to
    // date.
    connect(tlbFormat, &FormatBar::formatClicked, this, [this](TImageFormat chosen) {
        format = chosen;
        ShowFormatPanel();
    });
    connect(formatPanels, &FormatPanels::profileChange, this, &TmainForm::ProfileChange);
    connect(formatPanels, &FormatPanels::renameEnabledChanged, gp_rename, &RenamePanel::SetRenameEnabled);
    connect(gp_resize, &ResizePanel::profileChange, this, &TmainForm::ProfileChange);
    connect(imageList, &ImageListPanel::controlsEnabledChanged, this, &TmainForm::SetControlsEnabled);
    connect(convertPanel->Button_Convert, &QPushButton::clicked, convert.get(), &ConvertCommand::ConvertClick);
    connect(convertPanel->Button_Browse, &QPushButton::clicked, convert.get(), &ConvertCommand::SelectFolderClick);
    connect(convertPanel->btn_openDir, &QPushButton::clicked, convert.get(), &ConvertCommand::OpenDesFolderClick);
    // currentIndexChanged also fires for changes made in code, such as ProfileChange selecting
    // entry 0 or showEvent selecting the stored index.
    connect(cbb_profileList, &QComboBox::currentIndexChanged, profiles.get(), &ProfileCommands::ProfileListChange);
    // Both open a dialog: queued, so that an accessibility client that pressed them gets its
    // answer before the dialog waits for the user.
    connect(btn_saveProfile, &QToolButton::clicked, profiles.get(), &ProfileCommands::SaveProfileClick,
            Qt::QueuedConnection);
    connect(btn_deleteProfile, &QToolButton::clicked, profiles.get(), &ProfileCommands::DeleteProfileClick,
            Qt::QueuedConnection);

    setMinimumSize(870, 600);
    resize(884, 642);
    // Centres the window on the primary screen's available area; without a screen it stays where
    // the system puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TmainForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addActions({imageList->mni_add, imageList->mni_addFolder, imageList->mni_remove, imageList->mni_removeAll});
    file->addSeparator();
    file->addMenu(tlbFormat->convertToMenu());
    file->addSeparator();
    // Commands that open a modal dialog run once the menu has closed: an accessibility client
    // that chose the item gets its answer before the dialog waits for the user.
    file->addAction(tr("Choose &skin"), menuCommands.get(), &MainMenuCommands::SkinChooseClick, Qt::QueuedConnection);
    QMenu *options = file->addMenu(tr("Options"));
    mni_Alwaysshowdialogwhenconvertioniscompleted = options->addAction(tr("Always show conversion completed dialog"));
    mni_Alwaysshowdialogwhenconvertioniscompleted->setCheckable(true);
    // The checkable item mirrors bAlwaysShow; CreateManagers checks it, which sets bAlwaysShow
    // through this connection as well.
    connect(mni_Alwaysshowdialogwhenconvertioniscompleted, &QAction::toggled, this,
            [this](bool checked) { bAlwaysShow = checked; });
    file->addSeparator();
    // Exit goes through close, so a running job is asked to stop first, and the settings are saved
    // as for the window's close button.
    file->addAction(tr("Ex&it"), this, &QWidget::close);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("Help"), QKeySequence::HelpContents, menuCommands.get(), &MainMenuCommands::HelpClick,
                    Qt::QueuedConnection);
    help->addAction(tr("Home Page"), menuCommands.get(), &MainMenuCommands::HomePageClick, Qt::QueuedConnection);
    help->addSeparator();
    help->addAction(tr("About"), menuCommands.get(), &MainMenuCommands::AboutClick, Qt::QueuedConnection);
}

void TmainForm::applySkin(const QString &file)
{
    // A file that ApplySkinFile rejects leaves skinName and the skins of prompts and the image
    // list untouched, so later dialogs keep the last skin that did load.
    if (!ApplySkinFile(*this, file))
        return;
    skinName = file;
    prompts.setSkinName(file);
    imageList->setSkinName(file);
}

void TmainForm::loadDefaultSkin()
{
    step("LoadDefaultSkin");
    // programFolder ends in "/", so this names a file inside its skin folder; a missing file
    // leaves the default look.
    const QString file = programFolder + QStringLiteral("skin/Laconic.skn");
    if (RegularFileExists(file))
        applySkin(file);
}

MessageButton TmainForm::showError(const QString &text, MessageButtons buttons)
{
    return prompts.showMessage(MessageId::WindowCommand, text, tr("Error"), MessageIcon::Error, buttons);
}

void TmainForm::readProgramFiles()
{
    step("LoadProgramData");
    QString error;
    // A missing or unreadable program data file is reported, but start-up goes on with programInfo
    // empty; the settings file is then not read, and the app name falls back to the window title.
    programInfo = LoadProgramData(programFolder, &error);
    if (!programInfo)
        showError(error);
    step("LoadImageFilter");
    // Without a filter the image list keeps whatever filter it had, and the reason is shown.
    if (const std::optional<QString> filter = LoadImageFilter(programFolder, &error))
        imageList->setImageFilter(*filter);
    else
        showError(error);
}

void TmainForm::BuildFormatBar()
{
    step("BuildFormatBar");
    // The readers are built in (CodecRegistry); there are no format plug-ins to register.
    tlbFormat->press(ifJpg);
    convertPanel->btn_openDir->setEnabled(false);
    // The Pictures folder, without trailing separators, is the first destination and, in
    // CreateManagers, also the first folder for opening images.
    picturesFolder = RemoveTrailingSeparators(GetSpecialFolder(kCsidlMyPictures));
    convertPanel->setDestination(picturesFolder);
    imageList->UpdateImageListState();
    imageList->ShowAddTip(true);
}

void TmainForm::CreateManagers(const QString &profileLibraryFile)
{
    step("CreateManagers");
    // Defaults for every kept value, set before LoadSettings may replace them.
    imageList->setBRecursive(false);
    profileIdx = 0;
    format = ifJpg;
    isFill = false;
    bAlwaysShow = true;
    mni_Alwaysshowdialogwhenconvertioniscompleted->setChecked(true);
    imageList->setIem_sm(smByName);
    imageList->setIem_st(stAscend);
    openImageDir = picturesFolder;
    imageList->setSelFolderDir(picturesFolder);
    desFolderDir = picturesFolder;
    const QString defaultSkin = programFolder + QStringLiteral("skin/Laconic.skn");
    if (RegularFileExists(defaultSkin))
        applySkin(defaultSkin);
    // The app data folder followed by the app name and "/profile/"; without program data the
    // window title stands in for the name.
    profileFolder = GetSpecialFolder(kCsidlAppData) + (programInfo ? programInfo->AppName : windowTitle()) +
                    QStringLiteral("/profile/");
    profileLibrary = std::make_unique<ProfileStoreLibrary>(profileLibraryFile);
    profileManager = profileLibrary->store();
    // A library that cannot be loaded is reported and start-up continues without profiles; a store
    // that loads but cannot initialize stops start-up.
    if (!profileManager) {
        qWarning("The profile store cannot be used: %s", qPrintable(profileLibrary->errorText()));
        showError(tr("Can't load profileManager.dll"));
    } else if (!profileManager->Initialize(profileFolder)) {
        showError(tr("Can't init profileManager"));
        startupFailed_ = true;
        return;
    }
    // The engine is made only when start-up gets this far, so imageManager stays null after a
    // failed store.
    imageManager = std::make_unique<TQxImageManager>(prompts);
    if (programInfo)
        imageManager->Caption = programInfo->AppName;
}

void TmainForm::LoadSettings()
{
    step("LoadSettings");
    if (!programInfo)
        return;
    const QString folder = SettingsFolder(programInfo->AppName);
    // The settings folder is created when missing; if that fails, the defaults set in
    // CreateManagers stay.
    if (!DirectoryExists(folder) && !ForceFolders(folder))
        return;
    IniFile file(SettingsFileName(programInfo->AppName));
    file.reload();
    ApplyWindowSettings(*this, ReadWindowSettings(file));
}

void TmainForm::SaveSettings()
{
    const QString appName = programInfo ? programInfo->AppName : windowTitle();
    // Unlike loading, saving works without program data, using the window title as the app name.
    if (!ForceFolders(SettingsFolder(appName)))
        return;
    IniFile file(SettingsFileName(appName));
    // The existing file is read first, so the save starts from its current contents rather than
    // from an empty file.
    file.reload();
    if (!WriteWindowSettings(file, CollectWindowSettings(*this)))
        qWarning("Some settings could not be written to %s", qPrintable(file.fileName()));
    // Failures are only logged: closing or quitting never stops over the settings.
    if (!file.save())
        qWarning("The settings could not be saved: %s", qPrintable(file.errorText()));
}

void TmainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show runs these steps; later shows, e.g. after minimising, leave the format
    // and profile as the user left them.
    if (shown_)
        return;
    shown_ = true;
    step("FormShow");
    tlbFormat->press(format);
    // A stored index outside the list falls back to entry 0: profileIdx 5 with three entries
    // selects 0, and so does -1.
    cbb_profileList->setCurrentIndex(profileIdx >= 0 && profileIdx < cbb_profileList->count() ? profileIdx : 0);
}

void TmainForm::closeEvent(QCloseEvent *event)
{
    // busy_ is set by SetControlsEnabled(false) for as long as a run goes on.
    if (busy_) {
        // A run is under way: it is asked to stop, and the window closes once it has returned.
        event->ignore();
        if (TprocessDlg *progress = prompts.progressDialog()) {
            progress->btn_cancelClick();
            // The close is remembered only if the progress dialog accepted the cancel; otherwise
            // the window stays open and a later close asks again. Without a progress dialog the
            // close is simply ignored.
            closeAfterJob_ = progress->IsCancel();
        }
        return;
    }
    shutdown();
    QMainWindow::closeEvent(event);
}

void TmainForm::shutdown()
{
    if (shutDown_)
        return;
    // Set first, so a second call from aboutToQuit, closeEvent or the destructor does nothing.
    shutDown_ = true;
    // After a failed start-up nothing is written, so the file keeps what the last normal run
    // saved.
    if (!startupFailed_) {
        step("SaveSettings");
        SaveSettings();
    }
    // The settings first: they are saved also when the store or the engine fails to go down.
    if (profileManager) {
        step("FinalizeProfileStore");
        profileManager->Finalize();
    }
    // The store pointer belongs to the library, so it is cleared before the library is released.
    profileManager = nullptr;
    profileLibrary.reset();
    step("ReleaseEngine");
    imageManager.reset();
}

void TmainForm::AddStartupFiles(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        // Folders are scanned without their sub-folders, files that are not supported images are
        // skipped without a message, and relative paths become absolute against the current
        // directory. E.g. "a.jpg", an unsupported "notes.txt" and a folder add a.jpg and that
        // folder's pictures.
        if (info.isDir())
            files << listManager.ScanFolder(info.absoluteFilePath(), false);
        else if (IsSupportedImageFile(argument))
            files << info.absoluteFilePath();
    }
    // Nothing is added when no argument yields a file.
    if (!files.isEmpty())
        imageList->AddDroppedFiles(files);
}

void TmainForm::SetControlsEnabled(bool enabled)
{
    busy_ = !enabled;
    for (QWidget *part : std::initializer_list<QWidget *>{menuBar(), tlb_profile, tlbFormat, imageList, settingsPanel,
                                                          convertPanel})
        part->setEnabled(enabled);
    // A disabled menu bar still lets its actions' shortcuts through; the actions themselves go
    // off, and exactly those that were on come back.
    if (!enabled) {
        // Only actions that are on now are switched off and recorded, so actions already disabled
        // stay disabled when the run ends.
        for (QAction *action : menuActions(menuBar()->actions())) {
            if (action->isEnabled()) {
                action->setEnabled(false);
                disabledActions_ << action;
            }
        }
    } else {
        // QPointer turns actions deleted during the run into null; skipping them avoids touching
        // freed objects.
        for (const QPointer<QAction> &action : std::as_const(disabledActions_))
            if (action)
                action->setEnabled(true);
        disabledActions_.clear();
        imageList->UpdateImageListState();
        // The close asked for during the run happens from the event loop after this call returns;
        // busy_ is false by then, so closeEvent lets it through.
        if (closeAfterJob_)
            QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TmainForm::ShowFormatPanel()
{
    tlbFormat->showFormat(format);
    // ProfileChange runs before the panels change: switching format departs from the selected
    // profile unless one is being applied (isFill).
    ProfileChange();
    formatPanels->showFormatPage(format);
    gp_resize->SetResizePanelEnabled(format != ifPdf);
    gp_rename->setFormat(format);
    // Rename is switched off for a format that puts every image into one document.
    gp_rename->SetRenameEnabled(!formatPanels->inOneDocument(format));
}

void TmainForm::ProfileChange()
{
    // Entry 0 is selected; if that changes the index, ProfileCommands::ProfileListChange runs
    // through the combo's connection.
    if (!isFill)
        cbb_profileList->setCurrentIndex(0);
}
