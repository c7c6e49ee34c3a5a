#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TmainForm;

// The main window's smaller commands: choosing a skin, the help page, the home page and About.
class MainMenuCommands : public QObject {
    Q_OBJECT
public:
    explicit MainMenuCommands(TmainForm &window);

    // The skin open dialog: the file chosen, or empty for Cancel. Tests choose without a dialog.
    std::function<QString()> chooseSkinFile;

public slots:
    void SkinChooseClick();
    void HelpClick();
    void HomePageClick();
    void AboutClick();

private:
    TmainForm &window_;
};
