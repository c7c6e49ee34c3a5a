/*
 * Tests profile handling in TmainForm through its profiles command object: saving, listing, name
 * checks, conflicts, deleting, falling back to "Custom" when a control changes, restoring after a
 * restart, and start-up failures. SetUp deletes both the settings folder and the profile folder,
 * so every window starts with only "Custom" listed. makeWindow replaces the name prompt with a
 * queue of answers in names. save() then fills that queue with one name and clicks Save, so a
 * second prompt, after a rejected or conflicting name, receives Cancel. Conflict dialogs and
 * message boxes are scripted with WhenShown and MessageBoxScript before the click that raises
 * them.
 */
#include "app/FormatBar.h"
#include "app/FormatPanels.h"
#include "app/GifFrameBox.h"
#include "app/ProfileCommands.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"
#include "app/TsameProfileNameDlg.h"
#include "app/WindowSettings.h"
#include "util/UnitUtility.h"

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

const QString kAppName = QStringLiteral("Velmoz Image Resizer");

// Saved profiles are expected here as "<name>.xml".
QString profileFolder()
{
    return GetSpecialFolder(kCsidlAppData) + kAppName + QStringLiteral("/profile/");
}

// Returns the combo box texts in display order; "Custom" is always checked at index 0.
QStringList listEntries(const TmainForm &window)
{
    QStringList entries;
    for (int i = 0; i < window.cbb_profileList->count(); ++i)
        entries << window.cbb_profileList->itemText(i);
    return entries;
}

class ProfileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(SettingsFolder(kAppName)).removeRecursively();
        // Tests count files in this folder, so it must start empty.
        QDir(profileFolder()).removeRecursively();
    }

    std::unique_ptr<TmainForm> makeWindow(const QString &library = QStringLiteral(VELMOZ_PROFILE_LIBRARY))
    {
        auto window = std::make_unique<TmainForm>(
            MainFormOptions{QStringLiteral(VELMOZ_PROGRAM_FILES_DIR), QString(), library});
        // The prompt is replaced only after a successful start; the failing-store test uses its
        // window only to check startupFailed().
        if (!window->startupFailed())
            window->profiles->askProfileName = [this]() -> std::optional<QString> {
                if (names.isEmpty())
                    return std::nullopt;
                return names.takeFirst();
            };
        return window;
    }

    // Saves the panels under a name the save dialog is given.
    void save(TmainForm &window, const QString &name)
    {
        // Exactly one answer, so any second prompt is cancelled.
        names = {name};
        window.profiles->SaveProfileClick();
    }

    QStringList names; // the save dialog's answers, in turn; Cancel once they run out
};

TEST_F(ProfileCommandsTest, ASavedProfileIsListedSelectedAndKeptOnDisk)
{
    auto window = makeWindow();
    EXPECT_EQ(listEntries(*window), QStringList({"Custom"}));
    EXPECT_TRUE(window->btn_saveProfile->isEnabled());
    EXPECT_FALSE(window->btn_deleteProfile->isEnabled());
    save(*window, QStringLiteral("Beach"));
    EXPECT_EQ(listEntries(*window), QStringList({"Custom", "Beach"}));
    EXPECT_EQ(window->cbb_profileList->currentText(), "Beach");
    // While a saved profile is selected Save is disabled and Delete enabled, the reverse of
    // "Custom".
    EXPECT_FALSE(window->btn_saveProfile->isEnabled());
    EXPECT_TRUE(window->btn_deleteProfile->isEnabled());
    EXPECT_TRUE(QFile::exists(profileFolder() + QStringLiteral("Beach.xml")));
}

TEST_F(ProfileCommandsTest, TheListIsSortedIgnoringLetterCase)
{
    auto window = makeWindow();
    for (const char *name : {"b", "A", "c"}) {
        save(*window, QString::fromLatin1(name));
        // Going back to "Custom" re-enables Save so the next name can be saved.
        window->cbb_profileList->setCurrentIndex(0);
    }
    // "Custom" stays first and the rest sort ignoring case, so "A" comes before "b".
    EXPECT_EQ(listEntries(*window), QStringList({"Custom", "A", "b", "c"}));
    // A name equal but for letter case is the same profile, never a second file.
    MessageBoxScript boxes;
    // "a" matches the existing "A", so the conflict dialog appears; cancelling it must leave three
    // files.
    WhenShown<TsameProfileNameDlg>([](TsameProfileNameDlg &dialog) { dialog.btn_cancel->click(); });
    save(*window, QStringLiteral("a"));
    EXPECT_EQ(listEntries(*window), QStringList({"Custom", "A", "b", "c"}));
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Files).size(), 3);
}

TEST_F(ProfileCommandsTest, ATakenNameIsRenamedOverwrittenOrLeft)
{
    // One case per button of the conflict dialog, with the list, selection and stored JPEG quality
    // each should leave.
    struct Case {
        const char *name;
        std::function<void(TsameProfileNameDlg &)> answer;
        QStringList entries;
        QString selected;
        int quality; // of the profile "Untitled" afterwards
    } cases[] = {
        {"Rename", [](TsameProfileNameDlg &d) { d.btn_rename->click(); }, {"Custom", "Untitled", "Untitled_001"},
         "Untitled_001", 80},
        {"Overwrite", [](TsameProfileNameDlg &d) { d.btn_overwrite->click(); }, {"Custom", "Untitled"}, "Untitled", 30},
        {"Cancel", [](TsameProfileNameDlg &d) { d.btn_cancel->click(); }, {"Custom", "Untitled"}, "Custom", 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand because the fixture runs SetUp once per test, and each case needs empty
        // folders.
        SetUp();
        auto window = makeWindow();
        save(*window, QStringLiteral("Untitled"));
        window->cbb_profileList->setCurrentIndex(0);
        // Untitled was saved with quality 80; the panels now hold 30. Rename stores 30 as
        // "Untitled_001" and keeps 80, Overwrite puts 30 in "Untitled", and Cancel leaves 80 with
        // "Custom" selected.
        window->formatPanels->sldr_JpgQuality->setValue(30);
        QString label;
        WhenShown<TsameProfileNameDlg>([&](TsameProfileNameDlg &dialog) {
            label = dialog.lbl_text->text();
            c.answer(dialog);
        });
        save(*window, QStringLiteral("Untitled"));
        // The dialog text names the conflicting file, ending in "Untitled.xml".
        EXPECT_TRUE(label.endsWith("Untitled.xml")) << label.toStdString();
        EXPECT_EQ(listEntries(*window), c.entries);
        EXPECT_EQ(window->cbb_profileList->currentText(), c.selected);
        // Applying "Untitled" shows what it holds.
        window->cbb_profileList->setCurrentIndex(1);
        EXPECT_EQ(window->formatPanels->sldr_JpgQuality->value(), c.quality);
    }
}

TEST_F(ProfileCommandsTest, NamesThatCannotBeSavedAreToldAndAskedAgain)
{
    // An empty message means only that one box appears; its text is not checked.
    struct Case {
        QString name;
        QString message;
    } cases[] = {
        {QString(), "Profile name can't be empty"},
        {QString(129, u'x'),
         ShortenText(QString(129, u'x'), 128, 2) + "\nThe profile name is to long.\nTry a shorter name."},
        {QStringLiteral("a/b"), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("tab\there"), QString()},
    };
    auto window = makeWindow();
    for (const Case &c : cases) {
        MessageBoxScript boxes;
        // A bad name must be reported once, then prompted again; the queued Cancel ends that
        // second prompt.
        names = {c.name}; // then Cancel
        window->profiles->SaveProfileClick();
        ASSERT_EQ(boxes.texts.size(), 1) << c.name.toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(boxes.texts.at(0), c.message);
        EXPECT_EQ(listEntries(*window), QStringList({"Custom"}));
    }
    // No rejected name may leave a file behind.
    EXPECT_TRUE(QDir(profileFolder()).entryList(QDir::Files).isEmpty());
    // 128 characters are a name.
    save(*window, QString(128, u'y'));
    EXPECT_EQ(listEntries(*window).size(), 2);
}

TEST_F(ProfileCommandsTest, DeletingAsksAndLeavesCustomSelected)
{
    auto window = makeWindow();
    save(*window, QStringLiteral("A"));
    window->cbb_profileList->setCurrentIndex(0);
    save(*window, QStringLiteral("B"));
    // The list is Custom, A, B, so index 1 is "A".
    window->cbb_profileList->setCurrentIndex(1); // "A"
    {
        // Answering "No" must leave the list and the file untouched.
        MessageBoxScript no({"No"});
        window->profiles->DeleteProfileClick();
        EXPECT_EQ(no.texts, QStringList({"Are you sure to remove the profile?"}));
    }
    EXPECT_EQ(listEntries(*window), QStringList({"Custom", "A", "B"}));
    // Changing quality falls back to "Custom"; reselecting "A" applies its values again, and
    // quality records them for the check after deletion.
    window->formatPanels->sldr_JpgQuality->setValue(55);
    window->cbb_profileList->setCurrentIndex(1);
    const int quality = window->formatPanels->sldr_JpgQuality->value();
    MessageBoxScript yes({"Yes"});
    window->profiles->DeleteProfileClick();
    EXPECT_EQ(listEntries(*window), QStringList({"Custom", "B"}));
    EXPECT_EQ(window->cbb_profileList->currentIndex(), 0);
    EXPECT_TRUE(window->btn_saveProfile->isEnabled());
    EXPECT_FALSE(window->btn_deleteProfile->isEnabled());
    // Deleting selects "Custom" without applying another profile, so the panels keep A's values.
    EXPECT_EQ(window->formatPanels->sldr_JpgQuality->value(), quality) << "no other profile was applied";
    EXPECT_FALSE(QFile::exists(profileFolder() + QStringLiteral("A.xml")));
}

TEST_F(ProfileCommandsTest, TouchingAnyListedControlGoesBackToCustom)
{
    auto window = makeWindow();
    save(*window, QStringLiteral("P"));
    FormatPanels &f = *window->formatPanels;
    ResizePanel &r = *window->gp_resize;
    // One change per control the profile covers; each must drop the selection back to "Custom".
    const std::function<void()> touches[] = {
        [&] { r.cb_preserveRatio->toggle(); },      [&] { r.cb_notResize->toggle(); },
        [&] { r.edt_resizeW->setValue(r.edt_resizeW->value() + 1); },
        [&] { r.edt_resizeH->setValue(r.edt_resizeH->value() + 1); },
        [&] { r.cbb_resampleFilter->setCurrentIndex(2); },
        [&] { f.cbb_pdfPageSize->setCurrentIndex(7); }, [&] { f.cbb_compressionTiff->setCurrentIndex(0); },
        [&] { f.cb_gifInterlaced->toggle(); },      [&] { f.cb_pngInterlaced->toggle(); },
        [&] { f.cbb_tgaCompression->setCurrentIndex(0); }, [&] { f.sldr_JpgQuality->setValue(12); },
        [&] { r.cb_originalSize->toggle(); },       [&] { window->tlbFormat->formatButton(ifBmp)->click(); },
    };
    int i = 0;
    for (const auto &touch : touches) {
        // Applying "P" must not itself count as a change, which the next assertion confirms before
        // each touch.
        window->cbb_profileList->setCurrentIndex(1);
        ASSERT_EQ(window->cbb_profileList->currentText(), "P");
        touch();
        EXPECT_EQ(window->cbb_profileList->currentIndex(), 0) << "control " << i;
        EXPECT_TRUE(window->btn_saveProfile->isEnabled());
        ++i;
    }
}

TEST_F(ProfileCommandsTest, AProfileRestoresEveryPanelAlsoAfterARestart)
{
    {
        auto window = makeWindow();
        // Every panel is set away from its default before saving, so a restore can be told apart
        // from defaults.
        window->tlbFormat->formatButton(ifGif)->click();
        FormatPanels &f = *window->formatPanels;
        f.cb_gifInterlaced->setChecked(true);
        f.cbb_animatedGif->setChecked(true);
        f.se_GifFrame->setText(QStringLiteral("250"));
        ResizePanel &r = *window->gp_resize;
        r.cb_originalSize->setChecked(false);
        r.edt_resizeW->setValue(640);
        r.edt_resizeH->setValue(480);
        r.cbb_resampleFilter->setCurrentIndex(0);
        r.cb_preserveRatio->setChecked(false);
        save(*window, QStringLiteral("Party"));
        // Everything back to other values, then the profile again.
        window->tlbFormat->formatButton(ifPng)->click();
        f.cbb_animatedGif->setChecked(false);
        f.cb_gifInterlaced->setChecked(false);
        r.cb_originalSize->setChecked(true);
        r.edt_resizeW->setValue(100);
        // Applying "Party" must bring back every value, including the GIF format changed to PNG
        // above.
        window->cbb_profileList->setCurrentIndex(1);
        EXPECT_EQ(window->format, ifGif);
        EXPECT_EQ(window->cbb_profileList->currentText(), "Party") << "applying does not count as a change";
        window->close(); // "Party" stays selected and is stored as the profile to apply at the next start
    }
    auto window = makeWindow();
    // The window is shown so that both checks hold: panels keep the restored values, while the
    // list is back on "Custom".
    window->show();
    const FormatPanels &f = *window->formatPanels;
    const ResizePanel &r = *window->gp_resize;
    EXPECT_EQ(window->format, ifGif);
    EXPECT_TRUE(window->tlbFormat->formatButton(ifGif)->isChecked());
    EXPECT_TRUE(f.cb_gifInterlaced->isChecked());
    EXPECT_TRUE(f.cbb_animatedGif->isChecked());
    EXPECT_EQ(f.se_GifFrame->text(), "250");
    EXPECT_FALSE(r.cb_originalSize->isChecked());
    EXPECT_EQ(r.edt_resizeW->value(), 640);
    EXPECT_EQ(r.edt_resizeH->value(), 480);
    EXPECT_EQ(r.cbb_resampleFilter->currentIndex(), 0);
    EXPECT_FALSE(r.cb_preserveRatio->isChecked());
    EXPECT_TRUE(r.cb_notResize->isChecked());
    EXPECT_EQ(window->cbb_profileList->currentText(), "Custom") << "once shown, the list is back on Custom";
}

TEST_F(ProfileCommandsTest, ALibraryThatCannotServeLeavesTheProgramWithoutProfiles)
{
    // A path that does not exist and two libraries named by build macros; each must give the same
    // two messages at startup.
    const QString libraries[] = {QStringLiteral("/no/such/libProfileManager.so"),
                                 QStringLiteral(VELMOZ_FAKE_NO_EXPORTS_LIBRARY),
                                 QStringLiteral(VELMOZ_FAKE_WRONG_VERSION_LIBRARY)};
    for (const QString &library : libraries) {
        std::unique_ptr<TmainForm> window;
        {
            MessageBoxScript boxes;
            window = makeWindow(library);
            EXPECT_EQ(boxes.texts, QStringList({"Can't load profileManager.dll", "Can't load ProfileManager.dll"}))
                << library.toStdString();
        }
        // A library that fails is not fatal: the window starts with no manager and an empty list,
        // and saving reports the library again.
        EXPECT_FALSE(window->startupFailed());
        EXPECT_EQ(window->profileManager, nullptr);
        EXPECT_EQ(window->cbb_profileList->count(), 0);
        MessageBoxScript again;
        save(*window, QStringLiteral("X"));
        EXPECT_EQ(again.texts, QStringList({"Can't load ProfileManager.dll"}));
    }
}

// SetUp's deletions do not prevent this setup: the app's data folder is removed and a plain file
// is created under its name.
TEST_F(ProfileCommandsTest, AStoreThatCannotStartEndsTheProgram)
{
    // The profile folder cannot be made: a file stands where its parent should be.
    QDir().mkpath(GetSpecialFolder(kCsidlAppData));
    QDir(GetSpecialFolder(kCsidlAppData) + kAppName).removeRecursively();
    QFile blocker(GetSpecialFolder(kCsidlAppData) + kAppName);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MessageBoxScript boxes;
    auto window = makeWindow();
    // Unlike a library failure, a store that cannot start makes startup fail, with one message.
    EXPECT_TRUE(window->startupFailed());
    EXPECT_EQ(boxes.texts, QStringList({"Can't init profileManager"}));
    // The window is destroyed before the blocking file is removed, so later tests can create the
    // folder again.
    window.reset();
    QFile::remove(blocker.fileName());
}

} // namespace
