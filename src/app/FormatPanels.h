#pragma once

#include "records/ConvertRecords.h"
#include "records/PdfPageSizes.h"

#include <QWidget>

#include <array>
#include <optional>

class GifFrameBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QStackedWidget;

// The format page control `tabPagCtl`: one settings panel per output format that has options,
// switched by code only, and the builder of the job's format record from them. Every control
// whose change departs from the selected profile says so through profileChange(), also when code
// sets it; settings and profiles go through the same paths.
class FormatPanels : public QWidget {
    Q_OBJECT
public:
    explicit FormatPanels(QWidget *parent = nullptr);

    // The PDF page sizes (entry 4 selected), the TIFF and the TGA compression lists (entry 1).
    void FillFormatLists();
    // Shows the page of the format and gives the page control that panel's height: the 100 %
    // height, or more when a larger font needs it; BMP and PSD collapse it to 0. Other formats
    // leave it as it is.
    void showFormatPage(TImageFormat format);
    int pageHeight() const;

    // The option record of the format, fields the panels do not show at the record's defaults;
    // nothing past ifPsd. `creator` is the PDF's creator (the program data's AppName).
    std::optional<TFormatInfo> BuildFormatInfo(TImageFormat format, const QString &creator) const;
    // The selected page size in points; both left as they are when no entry is selected.
    void GetPdfPageSize(qint32 &width, qint32 &height) const;
    // Whether the format's "In one document" (PDF, TIFF) or "Animated Gif" box is ticked, and the
    // name in that format's "File Name:" box; false and empty for other formats.
    bool inOneDocument(TImageFormat format) const;
    QString documentName(TImageFormat format) const;

    QStackedWidget *tabPagCtl;
    QGroupBox *gp_jpg;
    QGroupBox *gp_pdf;
    QGroupBox *gp_tiff;
    QGroupBox *gp_gif;
    QGroupBox *gp_png;
    QGroupBox *gp_tga;
    QSlider *sldr_JpgQuality;
    QSpinBox *spet_jpgQuality;
    QCheckBox *cb_pdfInOne;
    QLabel *lbl_pdfName;
    QLineEdit *edt_pdfName;
    QComboBox *cbb_pdfPageSize;
    QComboBox *cbb_compressionTiff;
    QCheckBox *cb_tiffInOne;
    QLabel *lbl_tiffName;
    QLineEdit *edt_tiffName;
    QCheckBox *cb_gifInterlaced;
    QCheckBox *cbb_animatedGif;
    QLabel *lbl_gifFileName;
    QLineEdit *edt_gifName;
    QLabel *lbl_GifFrame;
    GifFrameBox *se_GifFrame;
    QLabel *lbl_GifMs;
    QCheckBox *cb_pngInterlaced;
    QComboBox *cbb_tgaCompression;

signals:
    // ProfileChange: a setting changed (the window selects the "Custom" profile unless it is
    // filling the panels itself).
    void profileChange();
    // The rename panel is of no use while one document or one animation is made.
    void renameEnabledChanged(bool enabled);

private:
    void buildJpgPanel();
    void buildPdfPanel();
    void buildTiffPanel();
    void buildGifPanel();
    void buildPngPanel();
    void buildTgaPanel();
    void connectProfileChange();

    void JpgQualityChange(QObject *source);
    void PdfInOneClick(bool checked);
    void TiffInOneClick(bool checked);
    void GifAnimatedClick(bool checked);
    // The part PDF and TIFF share: the name box follows its "In one document" box.
    void oneDocumentClick(bool checked, QLabel *label, QLineEdit *name);

    bool syncingQuality_ = false;
};
