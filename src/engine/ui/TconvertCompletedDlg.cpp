/*
 * Shows the dialog that follows a finished conversion: an info line, the question whether to open
 * the folder, a box to stop showing it, and Yes and No buttons wired to accept() and reject().
 * Initialize() applies the skin and sets the info text before exec(), and AlwaysShow() reads the
 * box afterwards.
 */
#include "engine/ui/TconvertCompletedDlg.h"

#include "engine/ui/SkinApplier.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TconvertCompletedDlg::TconvertCompletedDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TconvertCompletedDlg"));
    setWindowTitle(tr("Convertion Is Completed"));
    setAccessibleName(windowTitle());

    lbl_info = new QLabel(this);
    lbl_info->setObjectName(QStringLiteral("lbl_info"));

    lbl_tip = new QLabel(tr("Do you want to open the folder?"), this);
    lbl_tip->setObjectName(QStringLiteral("lbl_tip"));
    lbl_tip->setAccessibleName(lbl_tip->text());

    cb_alwysShow = new QCheckBox(tr("Don't show when conversion completed"), this);
    cb_alwysShow->setObjectName(QStringLiteral("cb_alwysShow"));
    cb_alwysShow->setAccessibleName(cb_alwysShow->text());

    btn_yes = new QPushButton(tr("Yes"), this);
    btn_yes->setObjectName(QStringLiteral("btn_yes"));
    btn_yes->setAccessibleName(btn_yes->text());
    // Yes is the default button, so Enter answers Yes.
    btn_yes->setDefault(true);
    connect(btn_yes, &QPushButton::clicked, this, &QDialog::accept);

    btn_no = new QPushButton(tr("No"), this);
    btn_no->setObjectName(QStringLiteral("btn_no"));
    btn_no->setAccessibleName(btn_no->text());
    connect(btn_no, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_yes);
    buttons->addWidget(btn_no);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_info);
    layout->addWidget(lbl_tip);
    layout->addWidget(cb_alwysShow);
    // The stretch takes any spare height, so the buttons stay at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(QSize(340, 130).expandedTo(minimumSizeHint()));
}

void TconvertCompletedDlg::Initialize(const QString &skinName, const QString &info)
{
    // A skin that cannot be applied leaves the current look, and the info text is set either way.
    ApplySkinFile(*this, skinName);
    lbl_info->setText(info);
    lbl_info->setAccessibleName(info);
}

bool TconvertCompletedDlg::AlwaysShow() const
{
    // The box asks not to show the dialog, so its state is inverted: unchecked means keep showing
    // it.
    return !cb_alwysShow->isChecked();
}
