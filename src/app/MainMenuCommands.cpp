/*
 * Runs the main window's skin, help, home page and About commands against the TmainForm it is
 * given, reading its programFolder, programInfo, openUrl and skinName. The skin dialog is reached
 * only through the replaceable chooseSkinFile member, so SkinChooseClick can run without a dialog.
 * Help and home page refuse with "Invalid program data." when programInfo is empty; About refuses
 * when the dialog's Initialize fails.
 */
#include "app/MainMenuCommands.h"

#include "app/TFormAboutDlg.h"
#include "app/TmainForm.h"
#include "app/UrlOpener.h"
#include "util/FileSystem.h"

#include <QFileDialog>

MainMenuCommands::MainMenuCommands(TmainForm &window)
    : window_(window)
{
    // The dialog opens in the program's "skin" folder when it exists; otherwise an empty directory
    // leaves the starting folder to the dialog.
    chooseSkinFile = [this] {
        const QString skins = window_.programFolder + QStringLiteral("skin");
        return QFileDialog::getOpenFileName(&window_, tr("Open file"), DirectoryExists(skins) ? skins : QString(),
                                            tr("skin file (*.skn *.ini)"));
    };
}

void MainMenuCommands::SkinChooseClick()
{
    const QString file = chooseSkinFile();
    if (file.isEmpty())
        return;
    // The choice is kept even when the file is no skin the window can show.
    window_.applySkin(file);
    window_.skinName = file;
}

void MainMenuCommands::HelpClick()
{
    if (!window_.programInfo) {
        window_.showError(tr("Invalid program data."));
        return;
    }
    // The help ships with the program, so that it opens without a network.
    const QUrl page = HelpPageUrl(window_.programFolder);
    if (!OpenExternalUrl(page, window_.openUrl))
        window_.showError(tr("Can't open URL:") + page.toString());
}

void MainMenuCommands::HomePageClick()
{
    if (!window_.programInfo) {
        window_.showError(tr("Invalid program data."));
        return;
    }
    // The address is taken as it stands from the program data; a failure to open it names it in
    // the error.
    const QString address = window_.programInfo->AppPublisherURL;
    if (!OpenExternalUrl(QUrl(address), window_.openUrl))
        window_.showError(tr("Can't open URL:") + address, MessageButton::Yes);
}

void MainMenuCommands::AboutClick()
{
    TFormAboutDlg dialog(&window_);
    dialog.openUrl = window_.openUrl;
    // programInfo goes in as a pointer to its value, or nullptr when empty, and Initialize decides
    // whether that suffices.
    if (!dialog.Initialize(window_.programInfo ? &*window_.programInfo : nullptr, window_.skinName)) {
        window_.showError(tr("Invalid program data."));
        return;
    }
    dialog.exec();
}
