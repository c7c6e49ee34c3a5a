/*
 * Tests the main menu commands of TmainForm by driving them directly and watching what they
 * change. The commands covered are choosing a skin, opening the help page and the home page,
 * showing the About dialog, failing when program data is missing, and toggling the completion
 * dialog. Each test builds its window through the fixture. The fixture first clears the stored
 * settings and then swaps the window's URL opener for a recorder, so no browser is started and a
 * failed open can be forced. Any modal dialog or message box must be scripted (WhenShown,
 * MessageBoxScript) before the command that shows it, or the call would block.
 */
#include "app/MainMenuCommands.h"
#include "app/TFormAboutDlg.h"
#include "app/TmainForm.h"
#include "app/WindowSettings.h"
#include "util/IniFile.h"

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString kAppName = QStringLiteral("Velmoz Image Resizer");
const QString kProgramFolder = QStringLiteral(VELMOZ_PROGRAM_FILES_DIR);

class MainMenuCommandsTest : public ::testing::Test {
protected:
    // Deleting the settings folder makes every window start from defaults, so the "Laconic" skin
    // expected after Cancel is the built-in default and not one stored by an earlier run.
    void SetUp() override { QDir(SettingsFolder(kAppName)).removeRecursively(); }

    std::unique_ptr<TmainForm> makeWindow(const QString &programFolder = kProgramFolder)
    {
        auto window = std::make_unique<TmainForm>(
            MainFormOptions{programFolder, QString(), QStringLiteral(VELMOZ_PROFILE_LIBRARY)});
        // The lambda captures this, so the window must be destroyed before the fixture; each test
        // keeps it in a local unique_ptr, which ensures that.
        window->openUrl = [this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        };
        return window;
    }

    // URLs the window asked to open, in call order.
    QList<QUrl> opened;
    // What the replaced opener reports; set it to false to take the window's "can't open" path.
    bool openSucceeds = true;
};

// The inner block closes and destroys the first window before the ini file is read, because the
// skin is expected on disk only after close().
TEST_F(MainMenuCommandsTest, AChosenSkinIsShownKeptAndRestored)
{
    const QString dark = kProgramFolder + QStringLiteral("skin/Graphite.skn");
    {
        auto window = makeWindow();
        const QColor light = window->palette().color(QPalette::Window);
        // An empty path is how the chooser reports Cancel.
        window->menuCommands->chooseSkinFile = [] { return QString(); };
        window->menuCommands->SkinChooseClick();
        EXPECT_TRUE(window->skinName.endsWith("skin/Laconic.skn")) << "Cancel keeps the skin";

        window->menuCommands->chooseSkinFile = [&] { return dark; };
        window->menuCommands->SkinChooseClick();
        EXPECT_EQ(window->skinName, dark);
        // The chosen skin must actually change the palette, seen here as a darker window colour.
        EXPECT_LT(window->palette().color(QPalette::Window).lightness(), light.lightness());
        EXPECT_EQ(window->prompts.skinName(), dark) << "the dialogs take the skin too";
        window->close();
    }
    IniFile file(SettingsFileName(kAppName));
    file.reload();
    // The file keeps the path relative to the program folder: kProgramFolder + "skin/Graphite.skn"
    // is stored as "skin/Graphite.skn", and the next window rebuilds the full path from it.
    EXPECT_EQ(file.readString("Skin", "SkinName", ""), "skin/Graphite.skn");
    auto window = makeWindow();
    EXPECT_EQ(window->skinName, dark);

    // A file of another kind is remembered but changes nothing on the screen.
    const QColor before = window->palette().color(QPalette::Window);
    window->menuCommands->chooseSkinFile = [] { return QStringLiteral("/tmp/notes.txt"); };
    window->menuCommands->SkinChooseClick();
    EXPECT_EQ(window->skinName, "/tmp/notes.txt");
    EXPECT_EQ(window->palette().color(QPalette::Window), before);
}

TEST_F(MainMenuCommandsTest, HelpOpensTheShippedPageAndHomePageTheProgramsAddress)
{
    auto window = makeWindow();
    window->menuCommands->HelpClick();
    window->menuCommands->HomePageClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(kProgramFolder + QStringLiteral("help/index.html")));
    EXPECT_EQ(opened.at(1), QUrl(window->programInfo->AppPublisherURL));

    // From here on the recorder still records URLs but reports failure, so HomePageClick must show
    // a message box with the URL.
    openSucceeds = false;
    MessageBoxScript boxes;
    window->menuCommands->HomePageClick();
    EXPECT_EQ(boxes.texts, QStringList({"Can't open URL:" + window->programInfo->AppPublisherURL}));
}

TEST_F(MainMenuCommandsTest, AboutShowsTheProgramData)
{
    auto window = makeWindow();
    QString title;
    // The callback reads the title, then presses OK so the modal AboutClick can return.
    WhenShown<TFormAboutDlg>([&](TFormAboutDlg &dialog) {
        title = dialog.windowTitle();
        dialog.btn_ok->click();
    });
    window->menuCommands->AboutClick();
    EXPECT_EQ(title, "About " + window->programInfo->AppName);
}

TEST_F(MainMenuCommandsTest, WithoutProgramDataAboutHelpAndHomePageSaySo)
{
    // The trailing '/' is needed because the window joins the program folder directly with
    // relative paths such as "help/index.html".
    QTemporaryDir bare; // no data/ folder
    std::unique_ptr<TmainForm> window;
    {
        // Startup messages are captured in their own scope so they are not counted with the three
        // boxes checked below.
        MessageBoxScript startup;
        window = makeWindow(bare.path() + u'/');
        EXPECT_EQ(startup.texts.size(), 2) << "program data and image filter are missing";
    }
    MessageBoxScript boxes;
    window->menuCommands->AboutClick();
    window->menuCommands->HelpClick();
    window->menuCommands->HomePageClick();
    // Each of the three commands shows the same message, and none of them reaches the URL opener.
    EXPECT_EQ(boxes.texts, QStringList(3, "Invalid program data."));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MainMenuCommandsTest, TheCompletionDialogChoiceFollowsTheMenu)
{
    auto window = makeWindow();
    // Each trigger flips bAlwaysShow, so the option starts on: first trigger gives false, second
    // gives true.
    window->mni_Alwaysshowdialogwhenconvertioniscompleted->trigger();
    EXPECT_FALSE(window->bAlwaysShow);
    window->mni_Alwaysshowdialogwhenconvertioniscompleted->trigger();
    EXPECT_TRUE(window->bAlwaysShow);
}

} // namespace
