/*
 * Builds the rename group box and keeps its preview label in step with the two lists and the text
 * box. The prefix choice leads: PrenameChange refills the suffix list and shows or hides the text
 * box, and every change ends in RenameCloseUp, which asks RenamePreview for the name from both
 * indices, the text and format_.
 */
#include "app/RenamePanel.h"

#include "app/NamedControls.h"
#include "engine/OutputNaming.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kHeightWithoutText = 100;
constexpr int kHeightWithText = 125;

// Clearing and filling a box whose signals are not blocked can emit currentIndexChanged, so on
// cbb_sufName the preview is redrawn during the fill, with index -1 while the list is empty.
void fillList(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

} // namespace

RenamePanel::RenamePanel(QWidget *parent) : QGroupBox(tr("Rename"), parent)
{
    setObjectName(QStringLiteral("gp_rename"));
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    cbb_preName = NamedControl<QComboBox>(QStringLiteral("cbb_preName"), tr("Name prefix"), this);
    lbl_plus = NamedLabel(QStringLiteral("lbl_plus"), tr("+"), this);
    cbb_sufName = NamedControl<QComboBox>(QStringLiteral("cbb_sufName"), tr("Name suffix"), this);
    edt_preName = new QLineEdit(this);
    edt_preName->setObjectName(QStringLiteral("edt_preName"));
    edt_preName->setAccessibleName(tr("Name text"));
    lbl_outputName = NamedLabel(QStringLiteral("lbl_outputName"), tr("Output name:"), this);
    lbl_rename = NamedLabel(QStringLiteral("lbl_rename"), QString(), this);
    // Plain text without wrapping: a typed name with markup characters shows as typed, and a long
    // one stays on one line.
    lbl_rename->setTextFormat(Qt::PlainText);
    lbl_rename->setWordWrap(false);
    lbl_outputName->setBuddy(lbl_rename);

    auto *rule = new QHBoxLayout;
    rule->addWidget(cbb_preName, 1);
    rule->addWidget(lbl_plus);
    rule->addWidget(cbb_sufName, 1);
    auto *preview = new QHBoxLayout;
    preview->addWidget(lbl_outputName);
    preview->addWidget(lbl_rename, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rule);
    layout->addWidget(edt_preName);
    layout->addStretch(1);
    layout->addLayout(preview);

    // The lists are filled before the signals are connected, so building the panel calls
    // PrenameChange only once, from FillRenameLists.
    FillRenameLists();
    connect(cbb_preName, &QComboBox::currentIndexChanged, this, &RenamePanel::PrenameChange);
    connect(cbb_sufName, &QComboBox::currentIndexChanged, this, &RenamePanel::RenameCloseUp);
    // Every edit refreshes the preview; Enter (edt_preNameKeyDown) does so as well.
    connect(edt_preName, &QLineEdit::textChanged, this, &RenamePanel::RenameCloseUp);
    connect(edt_preName, &QLineEdit::returnPressed, this, &RenamePanel::RenameCloseUp);
}

void RenamePanel::FillRenameLists()
{
    {
        // Blocked so that PrenameChange runs once, after the list holds both entries and index 0
        // is set.
        const QSignalBlocker quiet(cbb_preName);
        fillList(cbb_preName, {tr("OriginalName"), tr("Text")});
    }
    PrenameChange();
}

void RenamePanel::PrenameChange()
{
    if (PreNameIdx() == kPrefixText) {
        // setText and clear can emit textChanged, refreshing the preview early; the RenameCloseUp
        // at the end covers both branches.
        edt_preName->setText(tr("Untitled"));
        edt_preName->show();
        edt_preName->setFocus();
        fillList(cbb_sufName, {tr("Counter")});
    } else {
        edt_preName->clear();
        edt_preName->hide();
        fillList(cbb_sufName, {tr("None"), tr("Counter"), tr("Date"), tr("Year"), tr("Month"), tr("Day"), tr("Time"),
                               tr("Hour"), tr("Minute"), tr("Second")});
    }
    // sizeHint depends on the prefix, so the layout is told to ask for it again.
    updateGeometry();
    RenameCloseUp();
}

void RenamePanel::RenameCloseUp()
{
    lbl_rename->setText(RenamePreview(PreNameIdx(), EdtName(), sufNameIdx(), format_));
}

void RenamePanel::setFormat(TImageFormat format)
{
    format_ = format;
    RenameCloseUp();
}

void RenamePanel::SetRenameEnabled(bool enabled)
{
    setEnabled(enabled);
    // Setting each child as well overrides an earlier per-child enabled state, which enabling the
    // group box alone would leave in place.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{cbb_preName, cbb_sufName, edt_preName, lbl_outputName, lbl_rename, lbl_plus})
        widget->setEnabled(enabled);
}

qint32 RenamePanel::PreNameIdx() const
{
    return cbb_preName->currentIndex();
}

qint32 RenamePanel::sufNameIdx() const
{
    return cbb_sufName->currentIndex();
}

QString RenamePanel::EdtName() const
{
    return edt_preName->text();
}

QSize RenamePanel::sizeHint() const
{
    // For example the Text prefix gives 125 unless the minimum size hint is taller; the width is
    // the group box's own.
    const int nominal = PreNameIdx() == kPrefixText ? kHeightWithText : kHeightWithoutText;
    return {QGroupBox::sizeHint().width(), qMax(nominal, minimumSizeHint().height())};
}
