/*
 * Drives the whole main window through its start-up and shutdown order, its first-run defaults,
 * its per-format panels, settings that survive a restart, and the convert command with its
 * destination checks and dialogs. SetUp deletes the settings folder so every window starts as a
 * first run. makeWindow replaces the folder opener with one that records paths in opened, and
 * photos writes small JPEGs into a temporary folder. Modal dialogs are answered by WhenShown
 * callbacks and MessageBoxScript, set up before ConvertClick, whose results the tests check as
 * soon as it returns. Saved settings are read back through IniFile.
 */
#include "app/ConvertCommand.h"
#include "app/ConvertPanel.h"
#include "app/FormatBar.h"
#include "app/FormatPanels.h"
#include "app/GifFrameBox.h"
#include "app/ImageListPanel.h"
#include "app/ImageListView.h"
#include "app/RenamePanel.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"
#include "app/WindowSettings.h"
#include "engine/ui/TconvertCompletedDlg.h"
#include "engine/ui/TSameNameMsgDlg.h"
#include "engine/ui/TprocessDlg.h"
#include "util/IniFile.h"

#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace {

// Used to find the settings folder and file, and as the expected window title.
const QString kAppName = QStringLiteral("Velmoz Image Resizer");

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every window starts as on a first run: no settings from an earlier test.
        QDir(SettingsFolder(kAppName)).removeRecursively();
        // Tests write their pictures and outputs under temp, so none can run without it.
        ASSERT_TRUE(temp.isValid());
    }

    // Built from build-time paths with an empty second option.
    std::unique_ptr<TmainForm> makeWindow()
    {
        auto window = std::make_unique<TmainForm>(MainFormOptions{
            QStringLiteral(VELMOZ_PROGRAM_FILES_DIR), QString(), QStringLiteral(VELMOZ_PROFILE_LIBRARY)});
        // Replaces the opener, so "open folder" adds the folder to opened instead of starting an
        // outside program.
        window->openUrl = [this](const QUrl &url) {
            opened << url.toLocalFile();
            // Reports success, as a working opener would.
            return true;
        };
        return window;
    }

    // Small photos of their own, so that a job takes moments.
    QStringList photos(int count, const QString &folderName = QStringLiteral("in"), QSize size = QSize(120, 90))
    {
        QDir(temp.path()).mkpath(folderName);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // Each picture is 8 px wider than the one before it: photo1 is 120x90, photo2 128x90,
            // photo3 136x90. The hue steps by 40 degrees.
            QImage image(size.width() + 8 * i, size.height(), QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40 % 360, 200, 200));
            // Names count from one: photo1.jpg, photo2.jpg and so on.
            const QString file = temp.filePath(folderName + QStringLiteral("/photo%1.jpg").arg(i + 1));
            // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be
            // used in a function that returns a list.
            EXPECT_TRUE(image.save(file, "JPEG"));
            files << file;
        }
        return files;
    }

    // Adds the files and waits until the list holds them.
    static void addToList(TmainForm &window, const QStringList &files)
    {
        // The count is asserted straight after the call, so AddDroppedFiles must have filled the
        // model by the time it returns.
        window.imageList->AddDroppedFiles(files);
        ASSERT_EQ(window.imageModel.count(), files.size());
    }

    // Only file names, sorted by name, so they compare directly with expected lists.
    QStringList outputs(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir temp;
    // Folders handed to the replaced opener, in call order.
    QStringList opened;
};

TEST_F(MainFormTest, StartsUpAndShutsDownInItsFixedOrderAndShowsOnce)
{
    auto window = makeWindow();
    // The thirteen steps the constructor must log, in exactly this order.
    const QStringList expected = {"LoadDefaultSkin", "LoadProgramData", "LoadImageFilter", "BuildFormatBar",
                                  "CreateManagers",  "FillFormatLists", "FillResampleList", "FillRenameLists",
                                  "LoadSettings",    "LoadProfiles",    "UpdateImageListState", "FillProfileList",
                                  "PressFirstFormat"};
    EXPECT_EQ(window->lifecycleSteps(), expected);
    window->show();
    window->hide();
    // Shown, hidden and shown again, but FormShow may be logged only once.
    window->show();
    EXPECT_EQ(window->lifecycleSteps().count("FormShow"), 1);
    window->close();
    // Everything after FormShow must be exactly these three close steps, in order.
    EXPECT_EQ(window->lifecycleSteps().mid(window->lifecycleSteps().indexOf("FormShow") + 1),
              QStringList({"SaveSettings", "FinalizeProfileStore", "ReleaseEngine"}))
        << "the settings are saved before the store and the engine go";
    // Releasing the engine on close leaves imageManager null.
    EXPECT_EQ(window->imageManager, nullptr);
    EXPECT_TRUE(window->skinName.endsWith("skin/Laconic.skn")) << window->skinName.toStdString();
    EXPECT_EQ(window->windowTitle(), kAppName);
    EXPECT_GE(window->minimumWidth(), 870);
    EXPECT_GE(window->minimumHeight(), 600);
}

TEST_F(MainFormTest, AFirstStartShowsTheDefaults)
{
    auto window = makeWindow();
    window->show();
    const FormatPanels &f = *window->formatPanels;
    const ResizePanel &r = *window->gp_resize;
    EXPECT_EQ(window->format, ifJpg);
    EXPECT_TRUE(window->tlbFormat->formatButton(ifJpg)->isChecked());
    EXPECT_EQ(f.sldr_JpgQuality->value(), 80);
    EXPECT_EQ(f.cbb_pdfPageSize->currentIndex(), 0);
    EXPECT_EQ(f.cbb_tgaCompression->currentIndex(), 1);
    EXPECT_EQ(f.cbb_compressionTiff->currentIndex(), 1);
    EXPECT_FALSE(f.cb_gifInterlaced->isChecked());
    EXPECT_FALSE(f.cbb_animatedGif->isChecked());
    EXPECT_EQ(f.se_GifFrame->text(), "100");
    EXPECT_FALSE(f.se_GifFrame->isEnabled());
    EXPECT_TRUE(r.cb_originalSize->isChecked() && r.cb_preserveRatio->isChecked() && r.cb_notResize->isChecked());
    EXPECT_EQ(r.edt_resizeW->value(), 1024);
    EXPECT_EQ(r.edt_resizeH->value(), 768);
    EXPECT_EQ(r.cbb_resampleFilter->currentIndex(), 1);
    EXPECT_TRUE(window->bAlwaysShow);
    EXPECT_TRUE(window->mni_Alwaysshowdialogwhenconvertioniscompleted->isChecked());
    EXPECT_EQ(window->imageList->iem_sm(), smByName);
    EXPECT_EQ(window->imageList->iem_st(), stAscend);
    // With no saved folder, the destination starts as the pictures folder.
    EXPECT_EQ(window->convertPanel->destination(), window->picturesFolder);
    EXPECT_TRUE(window->convertPanel->btn_openDir->isEnabled());
    EXPECT_EQ(window->cbb_profileList->currentText(), "Custom");
}

TEST_F(MainFormTest, SwitchingTheFormatShowsItsPanelAndSetsWhatDependsOnIt)
{
    // For each format: the options page height it shows, and whether resizing is allowed. Only PDF
    // turns resizing off, and BMP and PSD show a page of height 0.
    struct Case {
        TImageFormat format;
        int height;
        bool resizeEnabled;
    } cases[] = {{ifJpg, 90, true},  {ifBmp, 0, true},  {ifPng, 90, true},  {ifPdf, 160, false},
                 {ifTga, 89, true},  {ifTiff, 150, true}, {ifGif, 170, true}, {ifPsd, 0, true}};
    auto window = makeWindow();
    window->show();
    // Unticked first, so that the width box can be expected enabled wherever the format allows
    // resizing.
    window->gp_resize->cb_originalSize->setChecked(false);
    for (const Case &c : cases) {
        // A profile entry selected, to see the switch put the list back on "Custom".
        window->cbb_profileList->addItem(QStringLiteral("Beach"));
        window->cbb_profileList->setCurrentIndex(window->cbb_profileList->count() - 1);
        window->tlbFormat->formatButton(c.format)->click();
        EXPECT_EQ(window->format, c.format);
        EXPECT_TRUE(window->tlbFormat->formatItem(c.format)->isChecked()) << c.format;
        EXPECT_EQ(window->formatPanels->pageHeight(), c.height) << c.format;
        EXPECT_EQ(window->gp_resize->cb_originalSize->isEnabled(), c.resizeEnabled) << c.format;
        EXPECT_EQ(window->gp_resize->edt_resizeW->isEnabled(), c.resizeEnabled) << c.format;
        EXPECT_TRUE(window->gp_rename->isEnabled()) << c.format;
        EXPECT_EQ(window->cbb_profileList->currentIndex(), 0) << c.format;
        // The rename preview ends with a dot and the lowercased first three letters of the
        // format's formatArray entry. JPG and TIFF are exempt from this check.
        EXPECT_TRUE(window->gp_rename->lbl_rename->text().endsWith(
            QStringLiteral(".") + QString::fromLatin1(formatArray[c.format]).toLower().left(3)) ||
                    c.format == ifJpg || c.format == ifTiff)
            << window->gp_rename->lbl_rename->text().toStdString();
    }
    // One document: the rename panel has no names to make.
    window->formatPanels->cb_tiffInOne->setChecked(true);
    // With TIFF set to write one document, the rename panel is disabled, and switching to PNG
    // enables it again.
    window->tlbFormat->formatButton(ifTiff)->click();
    EXPECT_FALSE(window->gp_rename->isEnabled());
    window->tlbFormat->formatButton(ifPng)->click();
    EXPECT_TRUE(window->gp_rename->isEnabled());
}

TEST_F(MainFormTest, ApplyingSettingsDoesNotCountAsADepartureWhileFilling)
{
    auto window = makeWindow();
    window->cbb_profileList->addItem(QStringLiteral("Beach"));
    window->cbb_profileList->setCurrentIndex(1);
    // While isFill is set, control changes count as applying a profile, so the Beach selection
    // stays.
    window->isFill = true;
    window->formatPanels->cb_pngInterlaced->setChecked(true);
    window->gp_resize->edt_resizeW->setValue(300);
    EXPECT_EQ(window->cbb_profileList->currentIndex(), 1);
    window->isFill = false;
    // Once filling is over, a user change moves the list back to Custom at index 0.
    window->gp_resize->edt_resizeW->setValue(301);
    EXPECT_EQ(window->cbb_profileList->currentIndex(), 0);
}

TEST_F(MainFormTest, EverySettingComesBackAfterARestart)
{
    const QString destination = temp.filePath(QStringLiteral("out"));
    {
        auto window = makeWindow();
        window->show();
        // GIF is chosen first, so the restart must also restore the format and its page.
        window->tlbFormat->formatButton(ifGif)->click();
        FormatPanels &f = *window->formatPanels;
        f.sldr_JpgQuality->setValue(40);
        f.cb_pngInterlaced->setChecked(true);
        f.cbb_pdfPageSize->setCurrentIndex(8);
        f.cbb_tgaCompression->setCurrentIndex(0);
        f.cbb_compressionTiff->setCurrentIndex(0);
        f.cb_gifInterlaced->setChecked(true);
        f.cbb_animatedGif->setChecked(true);
        f.se_GifFrame->setText(QStringLiteral("155"));
        ResizePanel &r = *window->gp_resize;
        r.cb_originalSize->setChecked(false);
        r.edt_resizeW->setValue(640);
        r.edt_resizeH->setValue(480);
        r.cbb_resampleFilter->setCurrentIndex(2);
        r.cb_preserveRatio->setChecked(false);
        r.cb_notResize->setChecked(false);
        window->gp_rename->cbb_preName->setCurrentIndex(1);
        window->gp_rename->cbb_sufName->setCurrentIndex(0);
        window->imageList->setIem_sm(smBySize);
        window->imageList->setIem_st(stDescend);
        window->imageList->setBRecursive(true);
        window->mni_Alwaysshowdialogwhenconvertioniscompleted->setChecked(false);
        // Puts the folder into the history, which the restarted window shows as both the first
        // entry and the destination.
        window->convertPanel->rememberFolder(destination);
        // Closing saves everything set above for the window built below to load.
        window->close();
    }
    auto window = makeWindow();
    window->show();
    const FormatPanels &f = *window->formatPanels;
    const ResizePanel &r = *window->gp_resize;
    EXPECT_EQ(window->format, ifGif);
    EXPECT_TRUE(window->tlbFormat->formatButton(ifGif)->isChecked());
    EXPECT_EQ(f.tabPagCtl->currentWidget(), f.gp_gif);
    EXPECT_EQ(f.sldr_JpgQuality->value(), 40);
    EXPECT_TRUE(f.cb_pngInterlaced->isChecked());
    EXPECT_EQ(f.cbb_pdfPageSize->currentIndex(), 8);
    EXPECT_EQ(f.cbb_tgaCompression->currentIndex(), 0);
    EXPECT_EQ(f.cbb_compressionTiff->currentIndex(), 0);
    EXPECT_TRUE(f.cb_gifInterlaced->isChecked());
    EXPECT_TRUE(f.cbb_animatedGif->isChecked());
    EXPECT_EQ(f.se_GifFrame->text(), "155") << "the frame text is read after the box that resets it";
    EXPECT_FALSE(r.cb_originalSize->isChecked());
    EXPECT_TRUE(r.edt_resizeW->isEnabled());
    EXPECT_EQ(r.edt_resizeW->value(), 640);
    EXPECT_EQ(r.edt_resizeH->value(), 480);
    EXPECT_EQ(r.cbb_resampleFilter->currentIndex(), 2);
    EXPECT_FALSE(r.cb_preserveRatio->isChecked());
    EXPECT_FALSE(r.cb_notResize->isChecked());
    EXPECT_EQ(window->gp_rename->PreNameIdx(), 1);
    EXPECT_EQ(window->imageList->iem_sm(), smBySize);
    EXPECT_EQ(window->imageList->iem_st(), stDescend);
    EXPECT_TRUE(window->imageList->bRecursive());
    EXPECT_FALSE(window->bAlwaysShow);
    EXPECT_FALSE(window->mni_Alwaysshowdialogwhenconvertioniscompleted->isChecked());
    EXPECT_EQ(window->convertPanel->history().value(0), destination);
    EXPECT_EQ(window->convertPanel->destination(), destination);
}

TEST_F(MainFormTest, AnAnimationTurnedOffComesBackAsNoneAndDisabled)
{
    {
        auto window = makeWindow();
        window->formatPanels->cbb_animatedGif->setChecked(true);
        // Ticked and then unticked, so the frame box ends up reset by the animation box.
        window->formatPanels->cbb_animatedGif->setChecked(false);
        window->close();
    }
    IniFile file(SettingsFileName(kAppName));
    file.reload();
    // The turned-off frame is stored as "None" rather than a number.
    EXPECT_EQ(file.readString("FormatSettings", "GIfFrame", ""), "None");
    // The skin is stored as a path relative to the program files.
    EXPECT_EQ(file.readString("Skin", "SkinName", ""), "skin/Laconic.skn");
    auto window = makeWindow();
    EXPECT_EQ(window->formatPanels->se_GifFrame->text(), "None");
    EXPECT_FALSE(window->formatPanels->se_GifFrame->isEnabled());
}

TEST_F(MainFormTest, SettingsAreSavedWhenTheWindowGoesWithoutBeingClosed)
{
    {
        auto window = makeWindow();
        // The window is destroyed at the end of the block without close() being called, and the
        // width saved below shows that destruction alone writes the settings.
        window->gp_resize->edt_resizeW->setValue(333);
    }
    IniFile file(SettingsFileName(kAppName));
    file.reload();
    EXPECT_EQ(file.readString("ResizeSettings", "Width", ""), "333");
}

TEST_F(MainFormTest, ConvertingWritesEveryPictureAndReportsIt)
{
    auto window = makeWindow();
    window->show();
    addToList(*window, photos(3));
    window->tlbFormat->formatButton(ifPng)->click();
    window->gp_resize->cb_originalSize->setChecked(false);
    // A 64x48 box for 4:3 sources. photo1 (120x90) scales by 0.533 to 64x48. photo3 (136x90)
    // scales by min(64/136, 48/90) = 0.47 to 64x42, so width, not height, meets the box.
    window->gp_resize->edt_resizeW->setValue(64);
    window->gp_resize->edt_resizeH->setValue(48);
    const QString out = temp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    window->convertPanel->setDestination(out);
    QString report;
    WhenShown<TconvertCompletedDlg>([&](TconvertCompletedDlg &dialog) {
        report = dialog.lbl_info->text();
        dialog.btn_yes->click();
    });
    // Runs the whole job, including the completion dialog answered above.
    window->convert->ConvertClick();
    EXPECT_EQ(report, "3/3 image(s) are converted.");
    EXPECT_EQ(outputs(out), QStringList({"photo1.png", "photo2.png", "photo3.png"}));
    for (const QString &name : outputs(out)) {
        const QImage written(out + u'/' + name);
        EXPECT_LE(written.width(), 64);
        EXPECT_LE(written.height(), 48);
        // Fitting may come out one pixel short of the box.
        EXPECT_TRUE(written.width() >= 63 || written.height() >= 47) << name.toStdString();
    }
    // Yes on the completion dialog opens the destination once.
    EXPECT_EQ(opened, QStringList({out})) << "Yes opens the folder";
    EXPECT_EQ(window->convertPanel->history().value(0), out);
    EXPECT_EQ(window->desFolderDir, out);
    // The menus and the convert button are back on once the job ends.
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(window->convertPanel->Button_Convert->isEnabled());
}

TEST_F(MainFormTest, ADestinationWithBlanksAndTildeIsTheHomeFolders)
{
    auto window = makeWindow();
    addToList(*window, photos(1));
    window->bAlwaysShow = false;
    // The surrounding blanks are trimmed and the tilde becomes the home folder.
    window->convertPanel->setDestination(QStringLiteral(" ~/out "));
    // Answers Yes to the one box that asks to create the missing folder.
    MessageBoxScript boxes({"Yes"});
    window->convert->ConvertClick();
    const QString out = QDir::homePath() + QStringLiteral("/out");
    EXPECT_EQ(outputs(out), QStringList({"photo1.jpg"}));
    EXPECT_EQ(boxes.texts.size(), 1) << "the folder was missing and created";
    EXPECT_EQ(window->convertPanel->history().value(0), out);
    // The output went outside temp, so it is removed by hand.
    QDir(out).removeRecursively();
}

TEST_F(MainFormTest, EveryDestinationProblemHasItsMessage)
{
    const QString file = temp.filePath(QStringLiteral("a-file"));
    WriteTestFile(file, "x");
    const QString missing = temp.filePath(QStringLiteral("missing/deeper"));
    struct Case {
        const char *name;
        QString destination;
        QStringList answers;
        QStringList messages;
        bool converts;
    } cases[] = {
        {"empty", QStringLiteral("   "), {}, {"The specified destination folder can't be empty."}, false},
        {"missing, not created",
         missing,
         {"No"},
         {"The specified destination folder does not exist.\nDo you want to create it? "},
         false},
        {"missing, created",
         missing,
         {"Yes"},
         {"The specified destination folder does not exist.\nDo you want to create it? "},
         true},
        {"cannot be created",
         file + QStringLiteral("/sub"),
         {"Yes"},
         {"The specified destination folder does not exist.\nDo you want to create it? ",
          "Failed to create specified folder.\nWe recommend you change a directory to save image(s)."},
         false},
    };
    auto window = makeWindow();
    addToList(*window, photos(1));
    // No completion dialog, so each case shows only its destination messages.
    window->bAlwaysShow = false;
    for (const Case &c : cases) {
        window->convertPanel->setDestination(c.destination);
        MessageBoxScript boxes(c.answers);
        window->convert->ConvertClick();
        EXPECT_EQ(boxes.texts, c.messages) << c.name;
        // The blank case has no folder in which to look for outputs.
        if (!c.destination.trimmed().isEmpty())
            EXPECT_EQ(!outputs(c.destination).isEmpty(), c.converts) << c.name;
    }
}

TEST_F(MainFormTest, AFolderThatMayNotBeWrittenIsRefused)
{
    // Root may write into any folder of its own, but not into the kernel's.
    const QString locked = geteuid() == 0 ? QStringLiteral("/sys") : temp.filePath(QStringLiteral("locked"));
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(locked));
        // Owner may read and enter but not write.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    }
    auto window = makeWindow();
    addToList(*window, photos(1));
    window->convertPanel->setDestination(locked);
    MessageBoxScript boxes;
    window->convert->ConvertClick();
    EXPECT_EQ(boxes.texts,
              QStringList({"Access is denied.\nWe recommend you change a directory to save image(s)."}));
    if (geteuid() != 0)
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(MainFormTest, AnEmptyListAsksForPicturesFirst)
{
    auto window = makeWindow();
    int asked = 0;
    // The picker is asked once and returns nothing, so the convert stops without any message.
    window->imageList->selectImageFiles = [&] {
        ++asked;
        return QStringList();
    };
    MessageBoxScript boxes;
    window->convert->ConvertClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.texts.isEmpty());

    const QStringList added = photos(2);
    const QString out = temp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    window->convertPanel->setDestination(out);
    window->bAlwaysShow = false;
    // This time the picker supplies two pictures, and the same click goes on to convert them.
    window->imageList->selectImageFiles = [&] { return added; };
    window->convert->ConvertClick();
    EXPECT_EQ(outputs(out), QStringList({"photo1.jpg", "photo2.jpg"})) << "goes on with the pictures just added";
}

TEST_F(MainFormTest, WithoutTheEngineConvertSaysSo)
{
    auto window = makeWindow();
    addToList(*window, photos(1));
    // With the engine gone, convert reports that instead of starting.
    window->imageManager.reset();
    MessageBoxScript boxes;
    window->convert->ConvertClick();
    EXPECT_EQ(boxes.texts, QStringList({"ImageManager.dll is invalid."}));
}

TEST_F(MainFormTest, TheHistoryKeepsTheEightNewestFoldersNewestFirst)
{
    auto window = makeWindow();
    addToList(*window, photos(1));
    window->bAlwaysShow = false;
    QStringList folders;
    for (int i = 0; i < 9; ++i) {
        // Prepending keeps folders newest first: index 0 is out8 and index 5 is out3.
        folders.prepend(temp.filePath(QStringLiteral("out%1").arg(i)));
        QDir().mkpath(folders.first());
        window->convertPanel->setDestination(folders.first());
        window->convert->ConvertClick();
    }
    // Nine conversions leave only the eight newest entries.
    EXPECT_EQ(window->convertPanel->history(), folders.mid(0, 8));
    // Converting again into a listed folder moves it to the top.
    QFile::remove(folders.at(5) + QStringLiteral("/photo1.jpg"));
    window->convertPanel->setDestination(folders.at(5));
    window->convert->ConvertClick();
    EXPECT_EQ(window->convertPanel->history().value(0), folders.at(5));
    // Moving an entry to the top keeps the count at eight.
    EXPECT_EQ(window->convertPanel->history().size(), 8);
}

TEST_F(MainFormTest, TheCompletionDialogCanBeTurnedOffAndNothingConvertedOpensNothing)
{
    auto window = makeWindow();
    const QStringList files = photos(1);
    addToList(*window, files);
    const QString out = temp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    window->convertPanel->setDestination(out);
    // The only output name is taken and the user skips it: nothing is converted.
    WriteTestFile(out + QStringLiteral("/photo1.jpg"), "taken");
    QString report;
    // Skipping the only clash leaves nothing converted.
    WhenShown<TSameNameMsgDlg>([](TSameNameMsgDlg &dialog) { dialog.done(caSkip); });
    WhenShown<TconvertCompletedDlg>([&](TconvertCompletedDlg &dialog) {
        report = dialog.lbl_info->text();
        dialog.cb_alwysShow->setChecked(true); // "Don't show when conversion completed"
        dialog.btn_yes->click();
    });
    window->convert->ConvertClick();
    EXPECT_EQ(report, "0/1 image(s) are converted.");
    // Yes on the completion dialog opens nothing when no picture was converted.
    EXPECT_TRUE(opened.isEmpty());
    // The box ticked on the dialog turns off both the flag and its menu item.
    EXPECT_FALSE(window->bAlwaysShow);
    EXPECT_FALSE(window->mni_Alwaysshowdialogwhenconvertioniscompleted->isChecked());
}

TEST_F(MainFormTest, BrowseAndOpenWorkOnTheDestinationBox)
{
    auto window = makeWindow();
    ConvertPanel &panel = *window->convertPanel;
    const QString chosen = temp.filePath(QStringLiteral("chosen"));
    QDir().mkpath(chosen);
    window->convert->selectFolder = [&](QString &folder) {
        // The picker returns a trailing slash, which the destination box drops.
        folder = chosen + u'/';
        return true;
    };
    window->convert->SelectFolderClick();
    EXPECT_EQ(panel.destination(), chosen);
    window->convert->selectFolder = [](QString &) { return false; };
    window->convert->SelectFolderClick();
    EXPECT_EQ(panel.destination(), chosen) << "Cancel leaves the box as it was";

    window->convert->OpenDesFolderClick();
    EXPECT_EQ(opened, QStringList({chosen}));

    // An empty destination disables the open button.
    panel.setDestination(QString());
    EXPECT_FALSE(panel.btn_openDir->isEnabled());
    // A folder that does not exist still enables the button. Opening it gives the message instead,
    // and opened stays at one entry.
    panel.setDestination(temp.filePath(QStringLiteral("nowhere")));
    EXPECT_TRUE(panel.btn_openDir->isEnabled());
    MessageBoxScript boxes;
    window->convert->OpenDesFolderClick();
    EXPECT_EQ(boxes.texts, QStringList({"The destination folder does't exist."}));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MainFormTest, DuringAJobTheMenusAndTheirShortcutsAreOff)
{
    auto window = makeWindow();
    addToList(*window, photos(1));
    // Collects the enabled leaf commands of every menu, skipping separators and submenus.
    const auto enabledCommands = [&] {
        QStringList names;
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (!item->isSeparator() && item->isEnabled() && !item->menu())
                    names << item->text();
        return names;
    };
    const QStringList before = enabledCommands();
    ASSERT_FALSE(before.isEmpty());
    // Turns off every menu command, the convert panel and the format bar together.
    window->SetControlsEnabled(false);
    EXPECT_TRUE(enabledCommands().isEmpty());
    EXPECT_FALSE(window->convertPanel->isEnabled());
    EXPECT_FALSE(window->tlbFormat->isEnabled());
    window->SetControlsEnabled(true);
    // Turning the controls back on restores exactly the commands that were on before.
    EXPECT_EQ(enabledCommands(), before);
}

TEST_F(MainFormTest, ClosingDuringAJobAsksAndClosesOnceTheJobHasReturned)
{
    auto window = makeWindow();
    window->show();
    // Twenty large pictures, so the job is still running when the progress dialog appears.
    const QStringList files = photos(20, QStringLiteral("in"), QSize(1600, 1200));
    addToList(*window, files);
    const QString out = temp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    window->convertPanel->setDestination(out);
    MessageBoxScript confirm({"Yes"});
    bool visibleAfterClose = false;
    // The user closes the window while the job runs and confirms stopping it.
    WhenShown<TprocessDlg>([&](TprocessDlg &) {
        window->close();
        visibleAfterClose = window->isVisible();
    });
    window->convert->ConvertClick();
    EXPECT_TRUE(visibleAfterClose) << "the window stays while the job runs";
    EXPECT_EQ(confirm.texts, QStringList({"Are you sure you want to stop converting?"}));
    // The close waits until the job returns.
    EXPECT_TRUE(window->closePending());
    // Fewer outputs than inputs, so the confirmed stop ended the job early.
    EXPECT_LT(outputs(out).size(), files.size());
    // Lets the pending close run after ConvertClick has returned.
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    IniFile file(SettingsFileName(kAppName));
    file.reload();
    EXPECT_EQ(file.readString("Folder", "Folder0", ""), out) << "the job's folder is remembered";
}

TEST_F(MainFormTest, EveryControlHasAnAccessibleName)
{
    auto window = makeWindow();
    window->show();
    QStringList unnamed;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Counts buttons, combos, spin boxes, sliders, line edits and item views as controls.
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
                             qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QAbstractSlider *>(widget) ||
                             qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractItemView *>(widget);
        // Scroll bars, the parts Qt builds inside other controls and lists' pop-ups speak for themselves.
        if (!control || widget->inherits("QScrollBar") || widget->objectName().startsWith("qt_") ||
            widget->window() != window.get())
            continue;
        // Editors built inside combos and spin boxes are skipped.
        if (qobject_cast<QComboBox *>(widget->parentWidget()) || qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        // Each unnamed control is listed by class and object name, so a failure shows which ones
        // lack a name.
        if (widget->accessibleName().isEmpty())
            unnamed << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
    EXPECT_EQ(window->gp_resize->edt_resizeW->accessibleName(), "Width");
    EXPECT_EQ(window->gp_resize->edt_resizeH->accessibleName(), "Height");
    EXPECT_EQ(window->convertPanel->Edit_Dir->accessibleName(), "Destination folder");
    EXPECT_EQ(window->imageList->iem->accessibleName(), "Image list");
}

} // namespace
