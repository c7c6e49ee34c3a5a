#include "app/TFormAboutDlg.h"

#include "app/UrlOpener.h"
#include "engine/ui/SkinApplier.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The picture's size in device-independent pixels.
constexpr int kPictureSize = 64;

// The program's picture, drawn on a 64 x 64 grid: a photograph of a landscape on a rounded blue
// square, with an arrow that pulls its corner outwards. Painted in vectors at the device's
// resolution, so that it stays sharp at any scale.
QPixmap drawProgramPicture(qreal devicePixelRatio)
{
    const int side = qRound(kPictureSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / qreal(kPictureSize), side / qreal(kPictureSize));

    QLinearGradient tile(0, 2, 0, 62);
    tile.setColorAt(0, QColor(0x4f, 0x8f, 0xf7));
    tile.setColorAt(1, QColor(0x22, 0x52, 0xc0));
    painter.setPen(QPen(QColor(0x1a, 0x3f, 0x96), 1));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2.5, 2.5, 59, 59), 13, 13);

    // The photograph: a white print holding sky, sun and two hills.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(QRectF(10, 14, 34, 28), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(9, 12, 34, 28), 3, 3);
    const QRectF scene(12, 15, 28, 22);
    QLinearGradient sky(0, scene.top(), 0, scene.bottom());
    sky.setColorAt(0, QColor(0x8c, 0xcb, 0xff));
    sky.setColorAt(1, QColor(0xe4, 0xf4, 0xff));
    painter.setBrush(sky);
    painter.drawRect(scene);
    painter.setBrush(QColor(0xff, 0xc2, 0x3a));
    painter.drawEllipse(QPointF(33, 21), 3.5, 3.5);
    painter.setClipRect(scene);
    QPainterPath farHill;
    farHill.moveTo(12, 37);
    farHill.lineTo(21, 25);
    farHill.lineTo(30, 37);
    painter.setBrush(QColor(0x2e, 0x8b, 0x47));
    painter.drawPath(farHill);
    QPainterPath nearHill;
    nearHill.moveTo(20, 37);
    nearHill.lineTo(30, 28);
    nearHill.lineTo(41, 37);
    painter.setBrush(QColor(0x4c, 0xb8, 0x5e));
    painter.drawPath(nearHill);
    painter.setClipping(false);

    // The resize arrow, from the photograph's corner outwards, dark-edged so that it reads on the
    // photograph as on the tile.
    QPainterPath arrow;
    arrow.moveTo(36, 35);
    arrow.lineTo(51, 50);
    arrow.moveTo(42, 51);
    arrow.lineTo(51, 51);
    arrow.lineTo(51, 42);
    painter.strokePath(arrow, QPen(QColor(0x12, 0x2c, 0x6e), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(arrow, QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon programPicture()
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0, qGuiApp->devicePixelRatio()})
        icon.addPixmap(drawProgramPicture(ratio));
    return icon;
}

QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The program data is text, never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *linkLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    return label;
}

// A label's markup takes the colour of its links when it is parsed, from the application's
// palette rather than the label's; the skin's link colour is therefore written into it.
void showLink(QLabel *label, const QString &address)
{
    const QString shown = address.toHtmlEscaped();
    const QString colour = label->palette().color(QPalette::Link).name();
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2\">%1</a>").arg(shown, colour));
    label->setAccessibleName(address);
    label->setToolTip(address);
}

} // namespace

TFormAboutDlg::TFormAboutDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormAboutDlg"));
    setWindowTitle(tr("About"));
    setAccessibleName(windowTitle());
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    img_program = new QToolButton(this);
    img_program->setObjectName(QStringLiteral("img_program"));
    img_program->setAccessibleName(tr("Program picture"));
    img_program->setIcon(programPicture());
    img_program->setIconSize(QSize(kPictureSize, kPictureSize));
    img_program->setAutoRaise(true);
    img_program->setCursor(Qt::PointingHandCursor);

    lbl_programName = plainLabel(QStringLiteral("lbl_programName"), this);
    QFont nameFont = lbl_programName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    lbl_programName->setFont(nameFont);
    lbl_version = plainLabel(QStringLiteral("lbl_version"), this);
    lbl_copyright = plainLabel(QStringLiteral("lbl_copyright"), this);
    lbl_copyright->setWordWrap(true);

    lbl_homepageCaption = plainLabel(QStringLiteral("lbl_homepageCaption"), this);
    lbl_homepageCaption->setText(tr("Homepage"));
    lbl_homepageCaption->setAccessibleName(lbl_homepageCaption->text());
    lbl_homepage = linkLabel(QStringLiteral("lbl_homepage"), this);
    lbl_homepage->setAccessibleDescription(lbl_homepageCaption->text());
    lbl_supportCaption = plainLabel(QStringLiteral("lbl_supportCaption"), this);
    lbl_supportCaption->setText(tr("Support"));
    lbl_supportCaption->setAccessibleName(lbl_supportCaption->text());
    lbl_support = linkLabel(QStringLiteral("lbl_support"), this);
    lbl_support->setAccessibleDescription(lbl_supportCaption->text());

    btn_ok = new QPushButton(tr("OK"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setAccessibleName(btn_ok->text());
    btn_ok->setDefault(true);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);

    // The labels' links carry the addresses for show only: what opens is the address from the
    // program data, never a text parsed back out of markup.
    connect(img_program, &QToolButton::clicked, this, [this] { openLink(homePage_); });
    connect(lbl_homepage, &QLabel::linkActivated, this, [this] { openLink(homePage_); });
    connect(lbl_support, &QLabel::linkActivated, this, [this] { openLink(support_); });

    auto *links = new QFormLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->addRow(lbl_homepageCaption, lbl_homepage);
    links->addRow(lbl_supportCaption, lbl_support);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lbl_programName);
    texts->addWidget(lbl_version);
    texts->addWidget(lbl_copyright);
    texts->addSpacing(lbl_version->fontMetrics().height() / 2);
    texts->addLayout(links);

    auto *body = new QHBoxLayout;
    body->addWidget(img_program, 0, Qt::AlignTop);
    body->addSpacing(lbl_version->fontMetrics().averageCharWidth() * 2);
    body->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(lbl_version->fontMetrics().height() / 2);
    layout->addLayout(buttons);
    // The dialog takes the size its content needs, at any scale and font size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFormAboutDlg::Initialize(const TProgramInfo *info, const QString &skinName)
{
    if (!info)
        return false;
    setWindowTitle(tr("About %1").arg(info->AppName));
    setAccessibleName(windowTitle());
    lbl_programName->setText(info->AppName);
    lbl_version->setText(tr("Version %1(Build %2)").arg(info->VersionInfo, info->VersionBuild));
    lbl_copyright->setText(info->AppCopyright);
    for (QLabel *label : {lbl_programName, lbl_version, lbl_copyright})
        label->setAccessibleName(label->text());
    homePage_ = info->AppPublisherURL;
    support_ = info->AppSupportURL;
    img_program->setToolTip(homePage_);
    img_program->setAccessibleDescription(homePage_);
    skinName_ = skinName;
    ApplySkinFile(*this, skinName_);
    showLinks();
    return true;
}

void TFormAboutDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showLinks();
}

void TFormAboutDlg::showLinks()
{
    // A palette can arrive while the dialog is still being built.
    if (!lbl_support)
        return;
    showLink(lbl_homepage, homePage_);
    showLink(lbl_support, support_);
}

void TFormAboutDlg::openLink(const QString &address)
{
    if (OpenExternalUrl(QUrl(address), openUrl))
        return;
    QMessageBox box(QMessageBox::Critical, windowTitle(), tr("Can't open URL:") + address, QMessageBox::Ok, this);
    ApplySkinFile(box, skinName_);
    box.exec();
}
