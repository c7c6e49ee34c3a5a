#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks what to do about a profile name that is taken: exec() gives Rename, Overwrite or Cancel
// (also for Escape and closing).
class TsameProfileNameDlg : public QDialog {
    Q_OBJECT
public:
    enum Answer { Cancel = 2, Overwrite = 1, Rename = 4 };

    explicit TsameProfileNameDlg(QWidget *owner = nullptr);
    void Initialize(const QString &skinName, const QString &text);

    QLabel *lbl_text;
    QPushButton *btn_rename;
    QPushButton *btn_overwrite;
    QPushButton *btn_cancel;

public slots:
    void reject() override;
};
