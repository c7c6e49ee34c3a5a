/*
 * Asks for a profile name in a line edit. OK or Enter end exec() with Accepted, and Cancel, Escape
 * or closing end it with Rejected; afterwards the caller reads profileName. The skin is given at
 * construction, so the dialog needs no further set-up before exec().
 */
#include "app/TsaveProfileDlg.h"

#include "engine/ui/SkinApplier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TsaveProfileDlg::TsaveProfileDlg(const QString &skinName, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TsaveProfileDlg"));
    setWindowTitle(tr("Save Profile"));
    setAccessibleName(windowTitle());

    lbl_profileName = new QLabel(tr("Profile Name :"), this);
    edt_profileName = new QLineEdit(tr("Untitled"), this);
    edt_profileName->setObjectName(QStringLiteral("edt_profileName"));
    edt_profileName->setAccessibleName(tr("Profile Name"));
    // All of "Untitled" is selected, so typing replaces it.
    edt_profileName->selectAll();
    lbl_profileName->setBuddy(edt_profileName);

    btn_ok = new QPushButton(tr("OK"), this);
    btn_ok->setDefault(true); // Enter in the name box
    btn_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : {btn_ok, btn_cancel})
        button->setAccessibleName(button->text());
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *name = new QHBoxLayout;
    name->addWidget(lbl_profileName);
    name->addWidget(edt_profileName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(QSize(320, 110).expandedTo(minimumSizeHint()));
    // Applied last, once every child widget exists, so the skin can reach all of them.
    ApplySkinFile(*this, skinName);
}

QString TsaveProfileDlg::profileName() const
{
    // Returned as typed: not trimmed and possibly empty; checking it is left to the caller.
    return edt_profileName->text();
}
