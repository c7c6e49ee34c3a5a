/*
 * Builds the stacked settings panels for the output formats, keeps their controls in step, and
 * turns them into the job's format record. The constructor builds six group boxes, stacks them as
 * pages 0 to 5, pads with empty pages, and fills the lists. Only then does it connect the
 * controls, so the values set while building reach no slot. kFormatPages maps each TImageFormat to
 * a page and a height for showFormatPage. Every later change ends in profileChange(); the JPEG
 * slider and spin box go through JpgQualityChange, which mirrors one into the other.
 * BuildFormatInfo reads the controls on demand, starting from the records' defaults.
 */
#include "app/FormatPanels.h"

#include "app/GifFrameBox.h"
#include "app/NamedControls.h"
#include "records/FormatOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

// Entry of pdfPageSizes that FillFormatLists selects after each refill.
constexpr int kDefaultPageSizeIdx = 4; // A4
// The second entry of each compression list, the compressed one, since fillCompressionList adds
// "No Compression" first.
constexpr int kDefaultCompressionIdx = 1;

// The page of each format and its panel's height at 100 %. BMP and PSD have no options: their
// page is empty and collapsed.
struct FormatPage {
    // Position in tabPagCtl, in the order the constructor adds pages: 0 JPEG, 1 PDF, 2 TIFF, 3
    // GIF, 4 PNG, 5 TGA, 6 the first empty page.
    int index;
    // Height in pixels before a larger font is taken into account; 0 collapses the control
    // whatever the page holds.
    int nominalHeight;
};
// Indexed by TImageFormat in showFormatPage, so the entries must follow the enum's order; BMP and
// PSD share empty page 6.
constexpr std::array<FormatPage, 8> kFormatPages = {{
    {0, 90},  // ifJpg
    {6, 0},   // ifBmp
    {4, 90},  // ifPng
    {1, 160}, // ifPdf
    {5, 89},  // ifTga
    {2, 150}, // ifTiff
    {3, 170}, // ifGif
    {6, 0},   // ifPsd
}};
// Six built panels plus the empty pages the constructor pads up to this count.
constexpr int kPageCount = 8; // JPEG, PDF, TIFF, GIF, PNG, TGA, BMP, Other

// The page control: as high as the shown panel's 100 % height, or as its content needs when a
// larger font needs more, so that the settings below follow it up and down.
class PageControl : public QStackedWidget {
public:
    explicit PageControl(QWidget *parent) : QStackedWidget(parent)
    {
        // Fixed vertically, so the layout gives exactly the size hint's height and the control
        // shrinks as well as grows when the page changes.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void showPage(int index, int nominalHeight)
    {
        nominalHeight_ = nominalHeight;
        setCurrentIndex(index);
        // The hints depend on the current page, so the parent layout must be told to ask again;
        // without this the previous page's height would stay.
        updateGeometry();
    }
    int pageHeight() const
    {
        // Example: TIFF's 150 with content needing 180 at a large font gives 180; a nominal 0
        // gives 0 without asking the page.
        return nominalHeight_ == 0 ? 0 : qMax(nominalHeight_, currentWidget()->minimumSizeHint().height());
    }
    // Both hints report the same height, so with the Fixed policy the control is exactly
    // pageHeight() high.
    QSize sizeHint() const override { return {QStackedWidget::sizeHint().width(), pageHeight()}; }
    QSize minimumSizeHint() const override { return {QStackedWidget::minimumSizeHint().width(), pageHeight()}; }

private:
    int nominalHeight_ = 0;
};

QGroupBox *panel(const QString &name, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    box->setAccessibleName(title);
    return box;
}

// A label for `buddy`, which takes the label's text without its colon as its accessible name.
QLabel *labelFor(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    QLabel *label = NamedLabel(name, text, parent);
    label->setBuddy(buddy);
    // A name the buddy already has wins; otherwise "Quality:" becomes "Quality".
    if (buddy->accessibleName().isEmpty())
        buddy->setAccessibleName(QString(text).remove(u':'));
    return label;
}

// The code of the format's compression option that means `meaning`, so that the lists give the
// codes the records know.
qint32 compressionCode(TImageFormat format, const char *meaning)
{
    // Looks up the records' "compression" option and returns the code whose meaning equals
    // `meaning` exactly, compared case-sensitively.
    if (const FormatOption *option = FindFormatOption(format, QStringLiteral("compression")))
        for (const FormatOptionCode &code : option->codes)
            if (qstrcmp(code.meaning, meaning) == 0)
                return code.value;
    // qFatal ends the program, so a format or meaning the records lack stops it as soon as the
    // lists are filled.
    qFatal("%s has no compression \"%s\"", qPrintable(FormatName(format)), meaning);
}

void fillCompressionList(QComboBox *list, TImageFormat format, const QString &compressed, const char *meaning)
{
    // Clearing first lets FillFormatLists run again without doubling entries; each item's data is
    // the record code that BuildFormatInfo reads back.
    list->clear();
    list->addItem(QObject::tr("No Compression"), compressionCode(format, "none"));
    list->addItem(compressed, compressionCode(format, meaning));
    list->setCurrentIndex(kDefaultCompressionIdx);
}

QFormLayout *formLayout(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    // Fields stretch across the panel so edits and lists take the full width.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

} // namespace

FormatPanels::FormatPanels(QWidget *parent) : QWidget(parent)
{
    // Fixed height like the page control inside it, so the settings below move up and down with
    // the shown panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    tabPagCtl = new PageControl(this);
    tabPagCtl->setObjectName(QStringLiteral("tabPagCtl"));
    tabPagCtl->setAccessibleName(tr("Format settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabPagCtl);

    buildJpgPanel();
    buildPdfPanel();
    buildTiffPanel();
    buildGifPanel();
    buildPngPanel();
    buildTgaPanel();
    // Pages in the order JPEG, PDF, TIFF, GIF, PNG, TGA, BMP, Other.
    for (QWidget *page : {gp_jpg, gp_pdf, gp_tiff, gp_gif, gp_png, gp_tga})
        tabPagCtl->addWidget(page);
    // Pages 6 and 7 are empty; kFormatPages sends BMP and PSD to page 6 and names no format for
    // page 7.
    while (tabPagCtl->count() < kPageCount)
        tabPagCtl->addWidget(new QWidget(tabPagCtl));

    // Filled before the connections are made, so the lists' first index changes emit no
    // profileChange.
    FillFormatLists();
    connectProfileChange();
    // The name and frame boxes start as an unticked box leaves them.
    PdfInOneClick(false);
    TiffInOneClick(false);
    GifAnimatedClick(false);
    // Starts on the JPEG page at its 90-pixel height.
    showFormatPage(ifJpg);
}

void FormatPanels::buildJpgPanel()
{
    gp_jpg = panel(QStringLiteral("gp_jpg"), tr("Jpeg Format Setting"), this);
    // The records' quality range and default, not the window's own.
    const FormatOption *quality = FindFormatOption(ifJpg, QStringLiteral("quality"));
    sldr_JpgQuality = NamedControl<QSlider>(QStringLiteral("sldr_JpgQuality"), tr("Quality"), gp_jpg);
    sldr_JpgQuality->setOrientation(Qt::Horizontal);
    // Steps of 10 for arrow keys, page keys and ticks alike.
    sldr_JpgQuality->setSingleStep(10);
    sldr_JpgQuality->setPageStep(10);
    sldr_JpgQuality->setTickInterval(10);
    sldr_JpgQuality->setTickPosition(QSlider::TicksBelow);
    spet_jpgQuality = NamedControl<QSpinBox>(QStringLiteral("spet_jpgQuality"), tr("Quality"), gp_jpg);
    sldr_JpgQuality->setRange(quality->minimum, quality->maximum);
    // Same range on both, so copying one control's value into the other never clamps it.
    spet_jpgQuality->setRange(quality->minimum, quality->maximum);
    sldr_JpgQuality->setValue(quality->defaultValue(ifJpg));
    spet_jpgQuality->setValue(quality->defaultValue(ifJpg));

    auto *row = new QHBoxLayout;
    // The slider takes the stretch; the spin box keeps its natural width.
    row->addWidget(sldr_JpgQuality, 1);
    row->addWidget(spet_jpgQuality);
    auto *form = formLayout(gp_jpg);
    form->addRow(labelFor(QStringLiteral("lbl_jpgQuality"), tr("Quality:"), spet_jpgQuality, gp_jpg), row);
}

void FormatPanels::buildPdfPanel()
{
    gp_pdf = panel(QStringLiteral("gp_pdf"), tr("Pdf Format Setting"), this);
    cb_pdfInOne = NamedCheckBox(QStringLiteral("cb_pdfInOne"), tr("In one document"), gp_pdf);
    edt_pdfName = NamedControl<QLineEdit>(QStringLiteral("edt_pdfName"), QString(), gp_pdf);
    // Kept as a member because oneDocumentClick enables and disables it together with the name
    // box.
    lbl_pdfName = labelFor(QStringLiteral("lbl_pdfName"), tr("File Name:"), edt_pdfName, gp_pdf);
    cbb_pdfPageSize = NamedControl<QComboBox>(QStringLiteral("cbb_pdfPageSize"), QString(), gp_pdf);

    auto *form = formLayout(gp_pdf);
    form->addRow(cb_pdfInOne);
    form->addRow(lbl_pdfName, edt_pdfName);
    form->addRow(labelFor(QStringLiteral("lbl_pdfPageSize"), tr("Page Size:"), cbb_pdfPageSize, gp_pdf),
                 cbb_pdfPageSize);
}

void FormatPanels::buildTiffPanel()
{
    gp_tiff = panel(QStringLiteral("gp_tiff"), tr("Tiff Format Setting"), this);
    cbb_compressionTiff = NamedControl<QComboBox>(QStringLiteral("cbb_compressionTiff"), QString(), gp_tiff);
    cb_tiffInOne = NamedCheckBox(QStringLiteral("cb_tiffInOne"), tr("In one document"), gp_tiff);
    edt_tiffName = NamedControl<QLineEdit>(QStringLiteral("edt_tiffName"), QString(), gp_tiff);
    lbl_tiffName = labelFor(QStringLiteral("lbl_tiffName"), tr("File Name:"), edt_tiffName, gp_tiff);

    auto *form = formLayout(gp_tiff);
    form->addRow(labelFor(QStringLiteral("lbl_compressionTiff"), tr("Compression:"), cbb_compressionTiff, gp_tiff),
                 cbb_compressionTiff);
    form->addRow(cb_tiffInOne);
    form->addRow(lbl_tiffName, edt_tiffName);
}

void FormatPanels::buildGifPanel()
{
    gp_gif = panel(QStringLiteral("gp_gif"), tr("Gif Format Setting"), this);
    cb_gifInterlaced = NamedCheckBox(QStringLiteral("cb_gifInterlaced"), tr("Interlaced"), gp_gif);
    cbb_animatedGif = NamedCheckBox(QStringLiteral("cbb_animatedGif"), tr("Animated Gif"), gp_gif);
    edt_gifName = NamedControl<QLineEdit>(QStringLiteral("edt_gifName"), QString(), gp_gif);
    lbl_gifFileName = labelFor(QStringLiteral("lbl_gifFileName"), tr("File Name:"), edt_gifName, gp_gif);
    // Starts in its "None" state; GifAnimatedClick(false) in the constructor sets it again.
    se_GifFrame = new GifFrameBox(gp_gif);
    se_GifFrame->setObjectName(QStringLiteral("se_GifFrame"));
    lbl_GifFrame = labelFor(QStringLiteral("lbl_GifFrame"), tr("Frame:"), se_GifFrame, gp_gif);
    lbl_GifMs = new QLabel(tr("ms"), gp_gif);
    lbl_GifMs->setObjectName(QStringLiteral("lbl_GifMs"));

    auto *frameRow = new QHBoxLayout;
    frameRow->addWidget(se_GifFrame);
    frameRow->addWidget(lbl_GifMs);
    // The stretch keeps the box and "ms" together at the left of the row.
    frameRow->addStretch(1);
    auto *form = formLayout(gp_gif);
    form->addRow(cb_gifInterlaced);
    form->addRow(cbb_animatedGif);
    form->addRow(lbl_gifFileName, edt_gifName);
    form->addRow(lbl_GifFrame, frameRow);
}

void FormatPanels::buildPngPanel()
{
    gp_png = panel(QStringLiteral("gp_png"), tr("Png Format Setting"), this);
    cb_pngInterlaced = NamedCheckBox(QStringLiteral("cb_pngInterlaced"), tr("Interlaced"), gp_png);
    formLayout(gp_png)->addRow(cb_pngInterlaced);
}

void FormatPanels::buildTgaPanel()
{
    gp_tga = panel(QStringLiteral("gp_tga"), tr("Tga Format Setting"), this);
    cbb_tgaCompression = NamedControl<QComboBox>(QStringLiteral("cbb_tgaCompression"), QString(), gp_tga);
    formLayout(gp_tga)->addRow(
        labelFor(QStringLiteral("lbl_tgaCompression"), tr("Compression:"), cbb_tgaCompression, gp_tga),
        cbb_tgaCompression);
}

void FormatPanels::connectProfileChange()
{
    // Both quality controls go through JpgQualityChange, which must know which one moved to copy
    // its value to the other.
    connect(sldr_JpgQuality, &QSlider::valueChanged, this, [this] { JpgQualityChange(sldr_JpgQuality); });
    connect(spet_jpgQuality, &QSpinBox::valueChanged, this, [this] { JpgQualityChange(spet_jpgQuality); });
    // toggled fires for user clicks and for setChecked from code alike, so loading settings into
    // these boxes runs the same handlers.
    connect(cb_pdfInOne, &QCheckBox::toggled, this, &FormatPanels::PdfInOneClick);
    connect(cb_tiffInOne, &QCheckBox::toggled, this, &FormatPanels::TiffInOneClick);
    connect(cbb_animatedGif, &QCheckBox::toggled, this, &FormatPanels::GifAnimatedClick);

    // These fire on every index change, so a later FillFormatLists call also reaches
    // profileChange.
    for (QComboBox *list : {cbb_pdfPageSize, cbb_compressionTiff, cbb_tgaCompression})
        connect(list, &QComboBox::currentIndexChanged, this, &FormatPanels::profileChange);
    for (QCheckBox *box : {cb_gifInterlaced, cb_pngInterlaced})
        connect(box, &QCheckBox::toggled, this, &FormatPanels::profileChange);
    // GifFrameBox::setText changes the value, so the animated box's handler reaches profileChange
    // through here as well.
    connect(se_GifFrame, &QSpinBox::valueChanged, this, &FormatPanels::profileChange);
}

void FormatPanels::FillFormatLists()
{
    cbb_pdfPageSize->clear();
    // Entry order follows pdfPageSizes, which GetPdfPageSize indexes by the list's current index.
    for (const PdfPageSize &size : pdfPageSizes)
        cbb_pdfPageSize->addItem(tr(size.label));
    cbb_pdfPageSize->setCurrentIndex(kDefaultPageSizeIdx);
    fillCompressionList(cbb_compressionTiff, ifTiff, tr("LZW Compression"), "LZW");
    fillCompressionList(cbb_tgaCompression, ifTga, tr("RLE Compression"), "RLE");
}

void FormatPanels::showFormatPage(TImageFormat format)
{
    // Values past ifPsd leave the current page and height as they are.
    if (format >= kFormatPages.size())
        return;
    const FormatPage &page = kFormatPages[format];
    // The cast holds because the constructor creates tabPagCtl as a PageControl. Example: ifTiff
    // picks entry 5, page 2 at 150 pixels.
    static_cast<PageControl *>(tabPagCtl)->showPage(page.index, page.nominalHeight);
}

int FormatPanels::pageHeight() const
{
    return static_cast<const PageControl *>(tabPagCtl)->pageHeight();
}

void FormatPanels::JpgQualityChange(QObject *source)
{
    // The other control's change comes back here; it is part of this change.
    if (syncingQuality_)
        return;
    {
        // Raised while copying and lowered when the block ends; the other control's valueChanged
        // arrives inside the block and is dropped. Example: dragging the slider to 70 sets the
        // spin box to 70, its echo returns at once, and one profileChange follows.
        const QScopedValueRollback<bool> syncing(syncingQuality_, true);
        if (source == sldr_JpgQuality)
            spet_jpgQuality->setValue(sldr_JpgQuality->value());
        else
            sldr_JpgQuality->setValue(spet_jpgQuality->value());
    }
    // Emitted after the flag is lowered, once per change of either control.
    emit profileChange();
}

void FormatPanels::oneDocumentClick(bool checked, QLabel *label, QLineEdit *name)
{
    label->setEnabled(checked);
    name->setEnabled(checked);
    // The text is replaced on every toggle, so a name typed before unticking is lost.
    name->setText(checked ? tr("Untitled") : tr("None"));
    // The rename panel is enabled exactly while the option is off.
    emit renameEnabledChanged(!checked);
}

void FormatPanels::PdfInOneClick(bool checked)
{
    oneDocumentClick(checked, lbl_pdfName, edt_pdfName);
    emit profileChange();
}

void FormatPanels::TiffInOneClick(bool checked)
{
    oneDocumentClick(checked, lbl_tiffName, edt_tiffName);
    emit profileChange();
}

void FormatPanels::GifAnimatedClick(bool checked)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{lbl_GifFrame, lbl_GifMs, se_GifFrame})
        widget->setEnabled(checked);
    // Ticking starts the delay at 100 ms, replacing any earlier value; unticking passes the
    // untranslated kNoneText, which setText reads as not a number and turns into the None state.
    se_GifFrame->setText(checked ? QString::number(GifFrameBox::kMinimum) : GifFrameBox::kNoneText);
    // The GIF's file name follows the Animated Gif box as the PDF and TIFF names follow theirs.
    oneDocumentClick(checked, lbl_gifFileName, edt_gifName);
    emit profileChange();
}

void FormatPanels::GetPdfPageSize(qint32 &width, qint32 &height) const
{
    const int index = cbb_pdfPageSize->currentIndex();
    // currentIndex is -1 when the list is empty; then width and height keep what the caller passed
    // in.
    if (index < 0 || size_t(index) >= pdfPageSizes.size())
        return;
    width = pdfPageSizes[index].width;
    height = pdfPageSizes[index].height;
}

std::optional<TFormatInfo> FormatPanels::BuildFormatInfo(TImageFormat format, const QString &creator) const
{
    // ifPsd is the last format with a record; later values get nothing.
    if (format > ifPsd)
        return std::nullopt;
    // Each std::get below expects DefaultFormatRecord to hold the alternative of `format`; fields
    // not set here keep its defaults.
    TFormatInfo record = DefaultFormatRecord(format);
    // A list with no entry selected leaves the record's default.
    const auto setFromList = [](const QComboBox *list, qint32 &field) {
        // Invalid with no item selected; otherwise the record code fillCompressionList stored with
        // the item.
        if (const QVariant code = list->currentData(); code.isValid())
            field = code.toInt();
    };
    switch (format) {
    // JpgQualityChange keeps slider and spin box equal, so reading the slider is enough.
    case ifJpg: std::get<TJpgFormatInfo>(record).Quality = sldr_JpgQuality->value(); break;
    case ifPng: std::get<TPngFormatInfo>(record).Interlaced = cb_pngInterlaced->isChecked(); break;
    case ifPdf: {
        auto &pdf = std::get<TPdfFormatInfo>(record);
        // PDF compression is always 0; the panel offers no choice for it.
        pdf.Compression = 0;
        GetPdfPageSize(pdf.PageW, pdf.pageH);
        pdf.Creator = creator;
        break;
    }
    case ifTga: setFromList(cbb_tgaCompression, std::get<TTgaFormatInfo>(record).Compression); break;
    case ifTiff: setFromList(cbb_compressionTiff, std::get<TTiffFormatInfo>(record).Compression); break;
    case ifGif: {
        auto &gif = std::get<TGifFormatInfo>(record);
        // Milliseconds to hundredths of a second; "None" stands for the shortest frame.
        const int milliseconds = se_GifFrame->isNone() ? GifFrameBox::kMinimum : se_GifFrame->value();
        // Integer division truncates: 250 ms gives 25, 155 ms gives 15, and None counts as 100 ms,
        // giving 10.
        gif.DelayTime = milliseconds / 10;
        gif.Interlaced = cb_gifInterlaced->isChecked();
        break;
    }
    default: break; // BMP and PSD: nothing the window sets
    }
    return record;
}

bool FormatPanels::inOneDocument(TImageFormat format) const
{
    switch (format) {
    case ifPdf: return cb_pdfInOne->isChecked();
    case ifTiff: return cb_tiffInOne->isChecked();
    // For GIF the Animated Gif box plays the part of "In one document".
    case ifGif: return cbb_animatedGif->isChecked();
    default: return false;
    }
}

QString FormatPanels::documentName(TImageFormat format) const
{
    switch (format) {
    // Reads "None" while the option is unticked, as oneDocumentClick sets it.
    case ifPdf: return edt_pdfName->text();
    case ifTiff: return edt_tiffName->text();
    case ifGif: return edt_gifName->text();
    default: return QString();
    }
}
