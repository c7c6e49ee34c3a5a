#pragma once

#include "app/ProgramData.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The About dialog: the program's picture, name, version and copyright, and links to its home page
// and support page. Made new for each showing. A link that cannot be opened is reported by the
// dialog itself: "Can't open URL:" and the address, in an error box with "OK".
class TFormAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormAboutDlg(QWidget *owner = nullptr);

    // Fills the dialog from the program data and gives it the skin of skinName. False, leaving the
    // dialog as it was, without program data.
    bool Initialize(const TProgramInfo *info, const QString &skinName);

    // Opens an address with the desktop's program for it; tests replace it. Only the addresses
    // OpenExternalUrl allows ever reach it.
    std::function<bool(const QUrl &url)> openUrl;

    QToolButton *img_program = nullptr; // the program's picture, a link to the home page
    QLabel *lbl_programName = nullptr;
    QLabel *lbl_version = nullptr;
    QLabel *lbl_copyright = nullptr;
    QLabel *lbl_homepageCaption = nullptr;
    QLabel *lbl_homepage = nullptr;
    QLabel *lbl_supportCaption = nullptr;
    QLabel *lbl_support = nullptr;
    QPushButton *btn_ok = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The two link labels, in the link colour of the current palette.
    void showLinks();
    void openLink(const QString &address);

    QString homePage_;
    QString support_;
    QString skinName_;
};
