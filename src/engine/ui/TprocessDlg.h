#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress dialog of a run (adding images, a conversion): its title, a per-cent gauge and a
// Cancel button. The run goes on on the GUI thread and lets events through only now and then, so
// the dialog repaints itself whenever it is stepped, and the run reads IsCancel() between steps.
class TprocessDlg : public QDialog {
    Q_OBJECT
public:
    explicit TprocessDlg(QWidget *owner = nullptr);

    // Prepares a run of count steps titled str; an empty or unknown skin name keeps the skin.
    void InitDialog(qint32 count, const QString &str, const QString &skinName);
    void ProgressBarStep(qint32 inc);
    void SetProgressMaxValue(qint32 max);
    void SetProgressValue(qint32 value);
    bool IsCancel() const;
    void SetCancelClick(bool bClick);

    QLabel *lbl_tip;
    QProgressBar *sg_progress;
    QPushButton *btn_cancel;

public slots:
    void btn_cancelClick();
    // Escape asks to stop the run, as Cancel does; it never just hides the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool confirmStop();
    void centreOnOwner();
    void showGaugeValue(qint32 value);

    bool bCancel = false;
    bool bConvert = false;
    QString FSkinName; // the skin the dialog shows, for its confirmation question
};
