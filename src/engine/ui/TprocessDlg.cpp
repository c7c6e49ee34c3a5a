#include "engine/ui/TprocessDlg.h"

#include "engine/UserPrompts.h"
#include "engine/ui/SkinApplier.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TprocessDlg::TprocessDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TprocessDlg"));
    // A child window of its owner keeps it above the owner only, not above every other program;
    // window modality keeps the user off the owner while the run goes on.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);

    lbl_tip = new QLabel(this);
    lbl_tip->setObjectName(QStringLiteral("lbl_tip"));

    sg_progress = new QProgressBar(this);
    sg_progress->setObjectName(QStringLiteral("sg_progress"));
    sg_progress->setFormat(QStringLiteral("%p%"));
    sg_progress->setTextVisible(true);
    sg_progress->setAlignment(Qt::AlignCenter);
    sg_progress->setMinimumSize(306, 25);

    btn_cancel = new QPushButton(tr("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setAccessibleName(btn_cancel->text());
    // Enter must not stop a run by accident.
    btn_cancel->setAutoDefault(false);
    connect(btn_cancel, &QPushButton::clicked, this, &TprocessDlg::btn_cancelClick);

    auto *row = new QHBoxLayout;
    row->addWidget(sg_progress, 1);
    row->addWidget(btn_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lbl_tip);
    layout->addLayout(row);
    resize(QSize(421, 99).expandedTo(minimumSizeHint()));
}

void TprocessDlg::InitDialog(qint32 count, const QString &str, const QString &skinName)
{
    bConvert = str == ProgressTitle(ProgressKind::Converting);
    if (ApplySkinFile(*this, skinName))
        FSkinName = skinName;
    bCancel = false;

    setWindowTitle(str);
    setAccessibleName(str);
    lbl_tip->setText(str);
    lbl_tip->setAccessibleName(str);
    sg_progress->setAccessibleName(str);
    sg_progress->setRange(0, qMax(0, count));
    sg_progress->setValue(0);

    centreOnOwner();
    repaint();
}

void TprocessDlg::ProgressBarStep(qint32 inc)
{
    showGaugeValue(sg_progress->value() + inc);
    lbl_tip->repaint();
}

void TprocessDlg::SetProgressMaxValue(qint32 max)
{
    // QProgressBar drops a value that falls outside its new range; the gauge keeps it, capped.
    const int value = sg_progress->value();
    sg_progress->setMaximum(qMax(0, max));
    showGaugeValue(value);
}

void TprocessDlg::SetProgressValue(qint32 value)
{
    showGaugeValue(value);
}

bool TprocessDlg::IsCancel() const
{
    return bCancel;
}

void TprocessDlg::SetCancelClick(bool bClick)
{
    bCancel = bClick;
}

void TprocessDlg::btn_cancelClick()
{
    // Adding images is cheap to stop; a conversion half done is worth a question.
    if (!bConvert) {
        bCancel = true;
        return;
    }
    if (!confirmStop())
        return; // a Yes given before stands
    bCancel = true;
    hide();
    if (QWidget *owner = parentWidget())
        owner->window()->activateWindow();
}

void TprocessDlg::reject()
{
    btn_cancelClick();
}

void TprocessDlg::closeEvent(QCloseEvent *event)
{
    // The window manager's close button means Cancel; closing from code ends the dialog.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    btn_cancelClick();
}

bool TprocessDlg::confirmStop()
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    tr("Are you sure you want to stop converting?"), QMessageBox::Yes | QMessageBox::No,
                    parentWidget());
    ApplySkinFile(box, FSkinName);
    return box.exec() == QMessageBox::Yes;
}

void TprocessDlg::centreOnOwner()
{
    // Without an owner Qt centres the dialog on the screen when it is shown.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    QRect client = geometry();
    client.moveCenter(owner->geometry().center());
    // move() places the frame, which a dialog not shown yet does not have: take the owner's.
    const QWidget *framed = isVisible() ? static_cast<const QWidget *>(this) : owner;
    move(client.topLeft() - (framed->geometry().topLeft() - framed->frameGeometry().topLeft()));
}

void TprocessDlg::showGaugeValue(qint32 value)
{
    // QProgressBar ignores a value outside its range; a gauge stops at its ends.
    sg_progress->setValue(qBound(sg_progress->minimum(), value, sg_progress->maximum()));
    sg_progress->repaint();
}
