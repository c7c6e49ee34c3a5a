#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class ThumbnailLoader;

// Paints one cell of the image list: the thumbnail centred above the caption (a neutral frame
// while it is decoded), the caption cut on its left so that the extension stays visible, and for
// a selected cell the highlight colour inside a yellow one-pixel frame.
class ImageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QSize CellSize{118, 128};
    // The colour of the list and of its cells, whatever the skin.
    static constexpr QColor Silver{0xc0, 0xc0, 0xc0};

    explicit ImageListDelegate(const ThumbnailLoader &loader, QObject *parent = nullptr);

    // The room of a thumbnail in a cell at 100 %: what the loader's box should be (times the
    // screen's pixel ratio for sharp thumbnails on a high-density screen).
    static QSize ThumbnailBox();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const ThumbnailLoader &loader_;
};
