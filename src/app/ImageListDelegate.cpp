/*
 * Paints each cell of the image list at the fixed CellSize. A cell gets a highlight or Silver
 * fill, the loader's thumbnail centred above the caption, or a dashed placeholder while there is
 * none. Below it comes the display text, elided from the left, and a selected cell gets a yellow
 * frame. ThumbnailBox computes the same picture area that paint uses at the default font.
 */
#include "app/ImageListDelegate.h"

#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"

#include <QPainter>

namespace {

constexpr QColor kHighlight(193, 220, 252);
constexpr QColor kPlaceholder(0xa8, 0xa8, 0xa8);
constexpr int kPadding = 4;
// The caption's line at the default font; a larger font takes its room from the picture.
constexpr int kCaptionHeight = 20;

QRect captionRect(const QRect &cell, const QFontMetrics &metrics)
{
    const int height = qMax(kCaptionHeight, metrics.height() + 2);
    // Bottom-aligned inside 4 px of padding: a cell ending at y 119 with a 16 px font gives height
    // 20 and top 96; a 24 px font gives 26 and top 90, shrinking the picture area.
    return QRect(cell.left() + kPadding, cell.bottom() + 1 - kPadding - height, cell.width() - 2 * kPadding, height);
}

// The picture's place: centred in its area, shrunk to fit, never enlarged.
QRectF pictureRect(const QRect &area, const QImage &picture)
{
    QSizeF size = picture.deviceIndependentSize();
    // Only a too-large picture is scaled: 200x100 in a 112x80 area becomes 112x56, while 50x50
    // stays 50x50.
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(), size);
    rect.moveCenter(QRectF(area).center());
    return rect;
}

} // namespace

ImageListDelegate::ImageListDelegate(const ThumbnailLoader &loader, QObject *parent)
    : QStyledItemDelegate(parent), loader_(loader)
{
}

QSize ImageListDelegate::ThumbnailBox()
{
    // Padding above the picture, between it and the caption, and below the caption: a 120-high
    // cell leaves 120 - 12 - 20 = 88, the height paint gets at the default font.
    return {CellSize.width() - 2 * kPadding, CellSize.height() - 3 * kPadding - kCaptionHeight};
}

void ImageListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // save and restore keep the pen, brush, font and render hints set here from reaching the
    // view's other painting.
    painter->save();
    painter->fillRect(cell, selected ? kHighlight : Silver);

    const QFontMetrics metrics(option.font);
    const QRect caption = captionRect(cell, metrics);
    const QRect area(cell.left() + kPadding, cell.top() + kPadding, cell.width() - 2 * kPadding,
                     caption.top() - kPadding - cell.top() - kPadding);
    const QImage picture = loader_.thumbnail(index.data(ImageListModel::FileNameRole).toString());
    if (picture.isNull()) {
        QRect frame(0, 0, area.width() / 2, area.height() / 2);
        frame.moveCenter(area.center());
        painter->setPen(QPen(kPlaceholder, 1, Qt::DashLine));
        painter->drawRect(frame);
    } else {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(pictureRect(area, picture), picture);
    }

    painter->setFont(option.font);
    // The cells are silver under every skin, so their captions are always dark.
    painter->setPen(Qt::black);
    // Eliding from the left keeps the end of the text, such as a file's extension.
    const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideLeft, caption.width());
    painter->drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);

    if (selected) {
        painter->setPen(QPen(Qt::yellow, 1));
        painter->setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the 1 px pen stays inside the cell.
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize ImageListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return CellSize;
}
