/*
 * Builds the resize group box and turns its controls into a TResizeRequest. "Original Size" gates
 * the other controls through OriginalSizeClick, and SetResizePanelEnabled gates "Original Size"
 * itself, so the size controls are enabled only while both allow it. The constructor fills and
 * ticks everything before connecting, then calls OriginalSizeClick once to set the enabled states
 * and emit a first profileChange.
 */
#include "app/ResizePanel.h"

#include "app/NamedControls.h"
#include "engine/ConversionChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// Least height in pixels that sizeHint asks for.
constexpr int kNominalHeight = 200;

// A side of the box in pixels, up to the largest output side a job takes without asking.
QSpinBox *sideBox(const QString &name, const QString &accessibleName, float value, QWidget *parent)
{
    // The range keeps a typed side between 1 and kMaxOutputSide; the float is truncated and then
    // clamped, so 0.5 shows as 1.
    auto *box = NamedControl<QSpinBox>(name, accessibleName, parent);
    box->setRange(1, kMaxOutputSide);
    box->setValue(int(value));
    return box;
}

} // namespace

ResizePanel::ResizePanel(QWidget *parent) : QGroupBox(tr("Resize"), parent)
{
    setObjectName(QStringLiteral("gp_resize"));
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The starting width and height come from a default TBySizeInfo.
    const TBySizeInfo defaults;
    cb_originalSize = NamedCheckBox(QStringLiteral("cb_originalSize"), tr("Original Size"), this);
    edt_resizeW = sideBox(QStringLiteral("edt_resizeW"), tr("Width"), defaults.Width, this);
    lbl_X = NamedLabel(QStringLiteral("lbl_X"), tr("X"), this);
    edt_resizeH = sideBox(QStringLiteral("edt_resizeH"), tr("Height"), defaults.Height, this);
    lbl_pixel = NamedLabel(QStringLiteral("lbl_pixel"), tr("pixel"), this);
    cbb_resampleFilter = new QComboBox(this);
    cbb_resampleFilter->setObjectName(QStringLiteral("cbb_resampleFilter"));
    cbb_resampleFilter->setAccessibleName(tr("Resample Filter"));
    lbl_filter = NamedLabel(QStringLiteral("lbl_filter"), tr("Resample Filter:"), this);
    lbl_filter->setBuddy(cbb_resampleFilter);
    cb_preserveRatio = NamedCheckBox(QStringLiteral("cb_preserveRatio"), tr("Preserve aspect ratio"), this);
    cb_notResize = NamedCheckBox(QStringLiteral("cb_notResize"), tr("Do not resize when source image is smaller"), this);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(edt_resizeW);
    sizeRow->addWidget(lbl_X);
    sizeRow->addWidget(edt_resizeH);
    sizeRow->addWidget(lbl_pixel);
    sizeRow->addStretch(1);
    auto *form = new QFormLayout(this);
    form->addRow(cb_originalSize);
    form->addRow(sizeRow);
    form->addRow(lbl_filter, cbb_resampleFilter);
    form->addRow(cb_preserveRatio);
    form->addRow(cb_notResize);

    FillResampleList();
    connect(cb_originalSize, &QCheckBox::toggled, this, &ResizePanel::OriginalSizeClick);
    for (QCheckBox *box : {cb_preserveRatio, cb_notResize})
        connect(box, &QCheckBox::toggled, this, &ResizePanel::profileChange);
    for (QSpinBox *box : {edt_resizeW, edt_resizeH})
        connect(box, &QSpinBox::valueChanged, this, &ResizePanel::profileChange);
    connect(cbb_resampleFilter, &QComboBox::currentIndexChanged, this, &ResizePanel::profileChange);
    OriginalSizeClick(cb_originalSize->isChecked());
}

QSize ResizePanel::sizeHint() const
{
    return {QGroupBox::sizeHint().width(), qMax(kNominalHeight, minimumSizeHint().height())};
}

void ResizePanel::FillResampleList()
{
    // In the order of TResampleFilter.
    cbb_resampleFilter->clear();
    cbb_resampleFilter->addItems({tr("Nearest Neighbor (preserve hard edges)"), tr("Bilinear"),
                                  tr("Bicubic (best for smooth gradients)")});
    // The index is selected by its TResampleFilter value, which BuildResizeInfo reads back as the
    // filter.
    cbb_resampleFilter->setCurrentIndex(rfBilinear);
    // Once the signals are connected, a box that changes here emits its signal, so a later call
    // updates the enabled states and emits profileChange; a box already ticked emits nothing.
    for (QCheckBox *box : {cb_originalSize, cb_preserveRatio, cb_notResize})
        box->setChecked(true);
}

void ResizePanel::OriginalSizeClick(bool checked)
{
    // While the whole panel is off (a PDF job), a box set by settings or a profile does not bring
    // the size controls back.
    setSizeControlsEnabled(!checked && cb_originalSize->isEnabledTo(this));
    // Emitted also when the tick is unchanged and only the enabled state was refreshed, as from
    // SetResizePanelEnabled(true).
    emit profileChange();
}

// True re-runs OriginalSizeClick so the size controls follow the tick again.
void ResizePanel::SetResizePanelEnabled(bool enabled)
{
    cb_originalSize->setEnabled(enabled);
    if (enabled) {
        OriginalSizeClick(cb_originalSize->isChecked());
        return;
    }
    // Disabling emits no profileChange; the controls keep their values.
    setSizeControlsEnabled(false);
}

void ResizePanel::setSizeControlsEnabled(bool enabled)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{edt_resizeW, edt_resizeH, lbl_X, lbl_pixel, lbl_filter,
                                                             cbb_resampleFilter, cb_preserveRatio, cb_notResize})
        widget->setEnabled(enabled);
}

TResizeRequest ResizePanel::BuildResizeInfo() const
{
    // Ticked, the request is no resize at all and the other controls are not read.
    if (cb_originalSize->isChecked())
        return std::monostate{};
    TBySizeInfo box;
    box.Width = float(edt_resizeW->value());
    box.Height = float(edt_resizeH->value());
    box.Unit = ruPixels;
    box.Resolution = -1;
    if (cb_preserveRatio->isChecked()) {
        box.Rule = rrFit;
    } else {
        box.Rule = rrFitAndPad;
        box.Background = 0x00FFFFFF; // white
    }
    box.Switch = false;
    box.Mode = cb_notResize->isChecked() ? rmOnlyShrink : rmAlways;
    const int filter = cbb_resampleFilter->currentIndex();
    // currentIndex is -1 while the list is empty, as between clear and addItems; the request then
    // uses rfBilinear.
    box.Filter = filter < 0 ? rfBilinear : filter;
    return box;
}
