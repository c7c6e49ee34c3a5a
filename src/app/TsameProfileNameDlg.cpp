/*
 * Shows the question about a taken profile name with Rename, Overwrite and Cancel; each button
 * ends exec() with its Answer value, and Rename is the default button. Initialize has to be called
 * before exec() to set the skin and the text. reject is overridden, so Escape and closing also
 * give Cancel (2) rather than QDialog's 0.
 */
#include "app/TsameProfileNameDlg.h"

#include "engine/ui/SkinApplier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TsameProfileNameDlg::TsameProfileNameDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TsameProfileNameDlg"));
    setWindowTitle(tr("Profile Already Exists"));
    setAccessibleName(windowTitle());

    lbl_text = new QLabel(this);
    lbl_text->setWordWrap(true);
    btn_rename = new QPushButton(tr("Rename"), this);
    btn_rename->setDefault(true);
    btn_overwrite = new QPushButton(tr("Overwrite"), this);
    btn_cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : {btn_rename, btn_overwrite, btn_cancel})
        button->setAccessibleName(button->text());
    connect(btn_rename, &QPushButton::clicked, this, [this] { done(Rename); });
    connect(btn_overwrite, &QPushButton::clicked, this, [this] { done(Overwrite); });
    connect(btn_cancel, &QPushButton::clicked, this, &TsameProfileNameDlg::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_rename);
    buttons->addWidget(btn_overwrite);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_text);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Starts at 380×120 unless the layout needs more room.
    resize(QSize(380, 120).expandedTo(minimumSizeHint()));
}

void TsameProfileNameDlg::Initialize(const QString &skinName, const QString &text)
{
    ApplySkinFile(*this, skinName);
    lbl_text->setText(text);
    // The text also becomes the label's accessible name, so screen readers announce the question.
    lbl_text->setAccessibleName(text);
}

void TsameProfileNameDlg::reject()
{
    // Escape, the window's close button and Cancel all end here with Cancel (2) instead of
    // Rejected (0).
    done(Cancel);
}
