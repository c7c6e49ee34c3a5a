#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name of the profile to save: "Untitled" to begin with, Enter as OK.
class TsaveProfileDlg : public QDialog {
    Q_OBJECT
public:
    explicit TsaveProfileDlg(const QString &skinName, QWidget *owner = nullptr);

    QString profileName() const;

    QLabel *lbl_profileName;
    QLineEdit *edt_profileName;
    QPushButton *btn_ok;
    QPushButton *btn_cancel;
};
