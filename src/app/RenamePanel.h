#pragma once

#include "records/ConvertRecords.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;

// The "Rename" panel `gp_rename`: the rename rule of a per-file job (a prefix, a suffix and the
// prefix's text) and a live preview of the output name it gives.
class RenamePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit RenamePanel(QWidget *parent = nullptr);

    // Prefix "OriginalName" with the suffixes it offers, the text box hidden.
    void FillRenameLists();
    // The panel and all its controls; a single document or animation has no names to make.
    void SetRenameEnabled(bool enabled);
    // The output format, whose extension the preview shows.
    void setFormat(TImageFormat format);

    qint32 PreNameIdx() const;
    qint32 sufNameIdx() const;
    QString EdtName() const;

    // 100 pixels high at 100 %, 125 with the text box; more when a larger font needs it.
    QSize sizeHint() const override;

    QComboBox *cbb_preName;
    QComboBox *cbb_sufName;
    QLabel *lbl_plus;
    QLineEdit *edt_preName;
    QLabel *lbl_outputName;
    QLabel *lbl_rename; // the preview

public slots:
    // The prefix changed: the text box and the suffixes that go with it.
    void PrenameChange();
    // Shows the preview of the rule and format as they are.
    void RenameCloseUp();

private:
    TImageFormat format_ = ifJpg;
};
