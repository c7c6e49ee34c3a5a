#pragma once

#include "imaging/resize/ResizeInfo.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The "Resize" panel `gp_resize`: original size, or a box in pixels with its resampling filter
// and fitting choices, and the builder of the job's resize request from them. Every change of a
// setting says so through profileChange(), also when code makes it.
class ResizePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit ResizePanel(QWidget *parent = nullptr);

    // The three filters with entry 1 selected, and the three boxes ticked.
    void FillResampleList();
    // True enables "Original Size" and the controls it leaves free; false disables every
    // control, "Original Size" included (PDF pages keep the source size).
    void SetResizePanelEnabled(bool enabled);
    // The request the controls show, enabled or not: std::monostate for "Original Size".
    TResizeRequest BuildResizeInfo() const;

    // The 100 % height, or more when a larger font needs it.
    QSize sizeHint() const override;

    QCheckBox *cb_originalSize;
    QSpinBox *edt_resizeW;
    QSpinBox *edt_resizeH;
    QLabel *lbl_X;
    QLabel *lbl_pixel;
    QLabel *lbl_filter;
    QComboBox *cbb_resampleFilter;
    QCheckBox *cb_preserveRatio;
    QCheckBox *cb_notResize;

signals:
    void profileChange();

private:
    void OriginalSizeClick(bool checked);
    // Every control but "Original Size".
    void setSizeControlsEnabled(bool enabled);
};
