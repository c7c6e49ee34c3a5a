#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Reports a finished conversion and asks whether to open the destination folder: exec() returns
// QDialog::Accepted for "Yes" and QDialog::Rejected for "No", Escape or closing.
class TconvertCompletedDlg : public QDialog {
    Q_OBJECT
public:
    explicit TconvertCompletedDlg(QWidget *owner = nullptr);

    void Initialize(const QString &skinName, const QString &info);
    // False once the user asked not to see this dialog after conversions.
    bool AlwaysShow() const;

    QLabel *lbl_info;
    QLabel *lbl_tip;
    QCheckBox *cb_alwysShow;
    QPushButton *btn_yes;
    QPushButton *btn_no;
};
