#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Asks what to do about an output name that is taken: exec() returns the answer, Rename (4),
// Overwrite (1), Skip (5) or Cancel (2), the TConflictAnswer codes; Escape and closing answer
// Cancel.
class TSameNameMsgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSameNameMsgDlg(QWidget *owner = nullptr);

    // Shows tip, and the "Apply to all" box (cleared) only when applyToAll.
    void Initialize(const QString &skinName, const QString &tip, bool applyToAll);
    // Shows the name on at most two lines of the label, cut short with "..." when longer.
    void SetFileName(const QString &fileName);
    bool GetApplyToALL() const;

    QLabel *lbl_tip;
    QLabel *lbl_fileName;
    QCheckBox *cb_applytoall;
    QPushButton *btn_Rename;
    QPushButton *btn_Overwrite;
    QPushButton *btn_Skip;
    QPushButton *btn_Cancel;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *addAnswerButton(const QString &text, const char *name, int answer);
    void fitFileName();

    QString FFileName;
};
