/*
 * Asks what to do about an output name that is already taken, and exec() returns the chosen answer
 * code. Each answer button ends the dialog through done() with its own code, and reject() does the
 * same with Cancel. Initialize() is meant to run before exec(): it applies the skin, sets the
 * question, and shows or hides the cleared Apply to all box. SetFileName() keeps the full name and
 * shows a copy that DealStr fits to the label's width, fitted again each time the label is
 * resized.
 */
#include "engine/ui/TSameNameMsgDlg.h"

#include "engine/DealStr.h"
#include "engine/UserPrompts.h"
#include "engine/ui/SkinApplier.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSameNameMsgDlg::TSameNameMsgDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TSameNameMsgDlg"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(tr("Such A File Already Exists"));
    setAccessibleName(windowTitle());

    lbl_tip = new QLabel(tr("The file already exists"), this);
    lbl_tip->setObjectName(QStringLiteral("lbl_tip"));
    lbl_tip->setAccessibleName(lbl_tip->text());

    lbl_fileName = new QLabel(this);
    lbl_fileName->setObjectName(QStringLiteral("lbl_fileName"));
    // Two line heights of the label's font leave room for the two lines the fitted name may take.
    lbl_fileName->setMinimumSize(422, 2 * lbl_fileName->fontMetrics().lineSpacing());
    lbl_fileName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The name is fitted to the width the label really gets, whenever that changes.
    lbl_fileName->installEventFilter(this);

    cb_applytoall = new QCheckBox(tr("Apply to all"), this);
    cb_applytoall->setObjectName(QStringLiteral("cb_applytoall"));
    cb_applytoall->setAccessibleName(cb_applytoall->text());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cb_applytoall);
    buttons->addStretch(1);
    btn_Rename = addAnswerButton(tr("Rename"), "btn_Rename", caRename);
    btn_Overwrite = addAnswerButton(tr("Overwrite"), "btn_Overwrite", caOverwrite);
    btn_Skip = addAnswerButton(tr("Skip"), "btn_Skip", caSkip);
    btn_Cancel = addAnswerButton(tr("Cancel"), "btn_Cancel", caCancel);
    for (QPushButton *button : {btn_Rename, btn_Overwrite, btn_Skip, btn_Cancel})
        buttons->addWidget(button);
    // Rename is the default, so Enter picks it.
    btn_Rename->setDefault(true);
    btn_Rename->setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(lbl_tip);
    layout->addWidget(lbl_fileName, 1);
    layout->addLayout(buttons);
    resize(QSize(445, 106).expandedTo(minimumSizeHint()));
}

QPushButton *TSameNameMsgDlg::addAnswerButton(const QString &text, const char *name, int answer)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    // The code is captured by value, and done() makes exec() return it.
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    return button;
}

void TSameNameMsgDlg::Initialize(const QString &skinName, const QString &tip, bool applyToAll)
{
    ApplySkinFile(*this, skinName);
    lbl_tip->setText(tip);
    lbl_tip->setAccessibleName(tip);
    cb_applytoall->setVisible(applyToAll);
    // Cleared on every Initialize, so a reused dialog never carries over an earlier Apply to all.
    cb_applytoall->setChecked(false);
}

void TSameNameMsgDlg::SetFileName(const QString &fileName)
{
    FFileName = fileName;
    lbl_fileName->setAccessibleName(fileName);
    lbl_fileName->setToolTip(fileName);
    fitFileName();
}

bool TSameNameMsgDlg::GetApplyToALL() const
{
    // A hidden box is no answer, whatever its state.
    return !cb_applytoall->isHidden() && cb_applytoall->isChecked();
}

void TSameNameMsgDlg::reject()
{
    // QDialog::reject() would end with Rejected (0), which is none of the answer codes, so Escape
    // and close requests answer Cancel here.
    done(caCancel);
}

bool TSameNameMsgDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbl_fileName && event->type() == QEvent::Resize)
        fitFileName();
    return QDialog::eventFilter(watched, event);
}

void TSameNameMsgDlg::fitFileName()
{
    // The label's current font is used, which is the one it draws with even after a skin change.
    // The width is the contents rectangle, the space left inside the frame and margins.
    const QFontMetrics metrics(lbl_fileName->font());
    QString fitted = DealStr(
        FFileName, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); },
        lbl_fileName->contentsRect().width());
    // DealStr separates its lines with CR LF; a label breaks on LF alone.
    fitted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lbl_fileName->setText(fitted);
}
