/*
 * Builds the tip from an add picture and two text lines in a grid, and makes the tip itself take
 * every click: the labels let mouse events through, a left press is accepted so the release comes
 * back, and a release inside the tip emits clicked. An event filter on the parent re-centres the
 * tip on each resize, and showing it centres it once more.
 */
#include "app/ImageListTip.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The picture's side in device-independent pixels.
constexpr int kPictureSide = 32;

// The theme's "add" picture, or a plain green plus where the desktop has no icon theme.
QPixmap addPicture(qreal pixelRatio)
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("list-add"));
    if (!themed.isNull())
        return themed.pixmap(QSize(kPictureSide, kPictureSide), pixelRatio);
    // The pixmap has 32 × pixelRatio device pixels, 64 × 64 at a ratio of 2, and with the ratio
    // set it still lays out as 32 × 32 while the painting below uses logical units.
    QPixmap picture(QSize(kPictureSide, kPictureSide) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 1.5));
    painter.setBrush(QColor(0x66, 0xbb, 0x6a));
    // Inset by 1.5 so the 1.5-wide outline stays inside the pixmap.
    painter.drawEllipse(QRectF(1.5, 1.5, kPictureSide - 3, kPictureSide - 3));
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // The bars run from 9 to 23 across the 32-unit side, leaving a margin inside the circle.
    painter.drawLine(QPointF(kPictureSide / 2.0, 9), QPointF(kPictureSide / 2.0, kPictureSide - 9));
    painter.drawLine(QPointF(9, kPictureSide / 2.0), QPointF(kPictureSide - 9, kPictureSide / 2.0));
    return picture;
}

} // namespace

ImageListTip::ImageListTip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panel_tip"));
    setAccessibleName(tr("Add images"));
    setCursor(Qt::PointingHandCursor);

    imageAdd = new QLabel(this);
    imageAdd->setObjectName(QStringLiteral("imageAdd"));
    imageAdd->setAccessibleName(tr("Add images"));
    imageAdd->setPixmap(addPicture(devicePixelRatioF()));
    lbl_Tip = new QLabel(tr("Click here  to add images"), this);
    lbl_Tip->setObjectName(QStringLiteral("lbl_Tip"));
    lbl_dragTip = new QLabel(tr("or drag'n'drop your images here "), this);
    lbl_dragTip->setObjectName(QStringLiteral("lbl_dragTip"));
    for (QLabel *label : {imageAdd, lbl_Tip, lbl_dragTip})
        label->setAttribute(Qt::WA_TransparentForMouseEvents); // the tip takes the click
    lbl_Tip->setAccessibleName(lbl_Tip->text());
    lbl_dragTip->setAccessibleName(lbl_dragTip->text());

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imageAdd, 0, 0, 2, 1, Qt::AlignVCenter);
    layout->addWidget(lbl_Tip, 0, 1);
    layout->addWidget(lbl_dragTip, 1, 1);

    // parent must not be null: the tip watches its resizes to stay centred.
    parent->installEventFilter(this);
}

bool ImageListTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        centre();
    // The base result is returned, so the resize still reaches the parent.
    return QWidget::eventFilter(watched, event);
}

// Taking the press makes the release come here rather than to the view below.
void ImageListTip::mousePressEvent(QMouseEvent *event)
{
    // Only a left press is accepted; other buttons go on to the widget below.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ImageListTip::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after the pointer left the tip is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ImageListTip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres with the size hint of the moment the tip appears.
    centre();
}

void ImageListTip::centre()
{
    // Sized to its hint, then its centre is put on the parent's centre.
    resize(sizeHint());
    QRect place(QPoint(), size());
    place.moveCenter(parentWidget()->rect().center());
    move(place.topLeft());
}
