/*
 * Shows the model as a wrapping grid of cells painted by the delegate, and asks the loader for
 * thumbnails of the rows on screen and the screen after them, through a short single-shot timer
 * that scrolling, resizing and model changes restart. A drag inside the view reorders entries
 * through the model's mime data, with an insertion bar in insertionRow_ (-1 for none) and
 * auto-scroll near the top and bottom edges, while dropped URLs become filesDropped. Clicks,
 * double clicks and Delete are reported as signals.
 */
#include "app/ImageListView.h"

#include "app/ImageListDelegate.h"
#include "app/ImageListDrop.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Thumbnails are requested this long after the last change, so a fast scroll asks only once.
constexpr int kRequestDelayMs = 30;
constexpr int kAutoScrollMs = 50;
// Distance in pixels from the viewport's top or bottom within which a drag scrolls.
constexpr int kAutoScrollMargin = 24;
constexpr int kDragPictureSide = 64;

} // namespace

ImageListView::ImageListView(ImageListModel &model, ThumbnailLoader &loader, QWidget *parent)
    : QListView(parent), model_(model), loader_(loader)
{
    setViewMode(IconMode);
    // Static keeps the entries in list order; free movement would let a drag place cells anywhere
    // instead of moving entries. Dragging is switched on again below, since Static turns it off.
    setMovement(Static);
    setFlow(LeftToRight);
    setWrapping(true);
    setResizeMode(Adjust);
    // Each grid slot is a cell plus the gaps around it; insertionRow and the insertion bar rely on
    // the same gaps.
    setGridSize(ImageListDelegate::CellSize + QSize(HorizontalGap, VerticalGap));
    setUniformItemSizes(true);
    // Large lists are laid out 500 items at a time while events keep being processed.
    setLayoutMode(Batched);
    setBatchSize(500);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(ExtendedSelection);
    setSelectionRectVisible(true);
    setEditTriggers(NoEditTriggers);
    setTextElideMode(Qt::ElideLeft);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(DragDrop);
    // With Static movement these drag settings are what let entries be dragged at all.
    setDefaultDropAction(Qt::MoveAction);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, ImageListDelegate::Silver);
    colours.setColor(QPalette::Window, ImageListDelegate::Silver);
    setPalette(colours);
    setAutoFillBackground(true);
    // A skin's style sheet would paint over the palette: the view's own sheet wins over the
    // window's, so the list stays silver under every skin.
    setStyleSheet(QStringLiteral("ImageListView { background-color: %1; }").arg(ImageListDelegate::Silver.name()));

    setItemDelegate(new ImageListDelegate(loader_, this));
    setModel(&model_);

    requestTimer_.setSingleShot(true);
    requestTimer_.setInterval(kRequestDelayMs);
    connect(&requestTimer_, &QTimer::timeout, this, &ImageListView::requestVisibleThumbnails);
    autoScrollTimer_.setInterval(kAutoScrollMs);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &ImageListView::autoScrollTick);

    connect(&loader_, &ThumbnailLoader::thumbnailReady, this, &ImageListView::thumbnailReady);
    connect(&loader_, &ThumbnailLoader::thumbnailFailed, this, &ImageListView::imageUndecodable);

    // The loader keeps nothing for entries that left the list.
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            loader_.forget(model_.fileName(row));
    });
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { loader_.clear(); });
    // Any change of rows or order restarts the timer, so the new visible rows get their
    // thumbnails.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, changed, &requestTimer_, qOverload<>(&QTimer::start));
    connect(&model_, &QAbstractItemModel::modelReset, &requestTimer_, qOverload<>(&QTimer::start));
    connect(&model_, &QAbstractItemModel::layoutChanged, &requestTimer_, qOverload<>(&QTimer::start));
    connect(&model_, &QAbstractItemModel::rowsMoved, &requestTimer_, qOverload<>(&QTimer::start));
}

// The current row when it is selected, else the lowest row of the selection, else -1. Rows 5 to 7
// and 2 selected with an unselected current row give 2.
int ImageListView::selectedIndex() const
{
    const QItemSelectionModel *selection = selectionModel();
    if (selection->isSelected(currentIndex()))
        return currentIndex().row();
    int first = -1;
    for (const QItemSelectionRange &range : selection->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

// The row before which a drop at pos goes, or count for the end. On the right half of the cell at
// row 4 it gives 5, on its left half 4.
int ImageListView::insertionRow(const QPoint &pos) const
{
    const int count = model_.count();
    if (count == 0)
        return 0;
    // A point in a gap belongs to the cell beside it, above it or below it.
    const QPoint probes[] = {{0, 0}, {-HorizontalGap, 0}, {HorizontalGap, 0}, {0, -VerticalGap}, {0, VerticalGap}};
    for (const QPoint &probe : probes) {
        const QModelIndex index = indexAt(pos + probe);
        if (index.isValid())
            return index.row() + (pos.x() > visualRect(index).center().x() ? 1 : 0);
    }
    // No cell near the point: above the first row, or left of the first cell on its line, is the
    // start; anything else is the end.
    const QRect first = visualRect(model_.index(0));
    if (pos.y() < first.top() || (pos.y() <= first.bottom() && pos.x() < first.left()))
        return 0;
    return count;
}

bool ImageListView::isOwnDrag(const QDropEvent *event) const
{
    // Only a drag this view started reorders; anything else is a drop from outside.
    return event->source() == this;
}

void ImageListView::startDrag(Qt::DropActions)
{
    // Sorted by row so the dragged entries keep their list order in the mime data.
    QModelIndexList rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    auto *drag = new QDrag(this);
    drag->setMimeData(model_.mimeData(rows));
    // The first entry's thumbnail serves as the drag picture when it is already loaded.
    const QImage picture = loader_.thumbnail(model_.fileName(rows.first().row()));
    if (!picture.isNull())
        drag->setPixmap(QPixmap::fromImage(
            picture.scaled(kDragPictureSide, kDragPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The model moves the rows itself when they are dropped: nothing is removed afterwards, as
    // the item view's own drag would do for a move.
    drag->exec(Qt::MoveAction);
    // Clears the bar and auto-scroll however the drag ended, inside or outside the view.
    endInternalDrag();
}

void ImageListView::dragEnterEvent(QDragEnterEvent *event)
{
    acceptDrag(event);
}

void ImageListView::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDrag(event);
}

void ImageListView::acceptDrag(QDragMoveEvent *event)
{
    // Own drag: a move with the insertion bar; URLs: a copy; any other data is refused.
    if (isOwnDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        showInsertionAt(event->position().toPoint());
    } else if (event->mimeData()->hasUrls()) {
        // Files are copied into the list: never offer the file manager a move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The bar goes when the drag leaves the view.
void ImageListView::dragLeaveEvent(QDragLeaveEvent *)
{
    endInternalDrag();
}

void ImageListView::dropEvent(QDropEvent *event)
{
    if (isOwnDrag(event)) {
        // The row is worked out before the bar is cleared; the model inserts the dragged entries
        // there.
        const int row = insertionRow(event->position().toPoint());
        endInternalDrag();
        if (model_.dropMimeData(event->mimeData(), Qt::MoveAction, row, 0, QModelIndex())) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // A drop of URLs is accepted as a copy even when no file is supported, and then adds nothing.
    const QStringList files = DroppedImageFiles(*event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Adding runs its own dialogs: let the file manager finish its drag first.
    if (!files.isEmpty())
        QMetaObject::invokeMethod(this, [this, files] { emit filesDropped(files); }, Qt::QueuedConnection);
}

void ImageListView::showInsertionAt(const QPoint &pos)
{
    // Kept for autoScrollTick, which gets no position of its own.
    dragPos_ = pos;
    const int row = insertionRow(pos);
    // The viewport repaints only when the row changes, not on every move.
    if (row != insertionRow_) {
        insertionRow_ = row;
        viewport()->update();
    }
    // Auto-scroll runs only while the pointer is in the margin at the top or bottom edge.
    const bool nearEdge = pos.y() < kAutoScrollMargin || pos.y() > viewport()->height() - kAutoScrollMargin;
    if (nearEdge && !autoScrollTimer_.isActive())
        autoScrollTimer_.start();
    else if (!nearEdge)
        autoScrollTimer_.stop();
}

void ImageListView::endInternalDrag()
{
    autoScrollTimer_.stop();
    // A repaint only when a bar was shown.
    if (insertionRow_ >= 0) {
        insertionRow_ = -1;
        viewport()->update();
    }
}

void ImageListView::autoScrollTick()
{
    QScrollBar *bar = verticalScrollBar();
    // Each tick scrolls a quarter of a grid slot's height, up from the top margin and down
    // otherwise; the scroll bar stops the value at its ends.
    const int step = gridSize().height() / 4;
    bar->setValue(bar->value() + (dragPos_.y() < kAutoScrollMargin ? -step : step));
    // The content moved under the pointer, so the insertion row is worked out again.
    showInsertionAt(dragPos_);
}

void ImageListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    const int count = model_.count();
    if (insertionRow_ < 0 || count == 0)
        return;
    // A bar in the gap where the dragged entries will go.
    const bool atEnd = insertionRow_ >= count;
    const QRect cell = visualRect(model_.index(atEnd ? count - 1 : insertionRow_));
    const int x = atEnd ? cell.right() + 1 + HorizontalGap / 2 : cell.left() - HorizontalGap / 2;
    QPainter painter(viewport());
    // A bar three pixels wide, as tall as the cell, in the highlight colour.
    painter.fillRect(QRect(x - 1, cell.top(), 3, cell.height()), palette().color(QPalette::Highlight));
}

void ImageListView::keyPressEvent(QKeyEvent *event)
{
    // Delete is only reported; the panel decides whether anything is removed.
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ImageListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handling runs first, so the selection is already updated when the panel hears of
    // the click.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit viewClicked();
}

void ImageListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit viewDoubleClicked();
}

void ImageListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Each scroll restarts the timer, so thumbnails follow the new position.
    requestTimer_.start();
}

void ImageListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    requestTimer_.start();
}

void ImageListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    requestTimer_.start();
}

void ImageListView::updateGeometries()
{
    QListView::updateGeometries();
    // Called whenever the view's layout changes, including each batch of the batched layout.
    requestTimer_.start();
}

void ImageListView::requestVisibleThumbnails()
{
    const int count = model_.count();
    if (!isVisible() || count == 0)
        return;
    // The cells on screen form one run of rows; sampling the viewport at less than a cell's
    // spacing finds its first and last row whatever the scroll position.
    const QRect area = viewport()->rect();
    // Points half a slot apart across the viewport, with the last ones clamped to its right and
    // bottom edges, hit every cell that is at least partly visible.
    const int stepX = qMax(1, gridSize().width() / 2), stepY = qMax(1, gridSize().height() / 2);
    int first = count, last = -1;
    for (int y = 0;; y = qMin(y + stepY, area.bottom())) {
        for (int x = 0;; x = qMin(x + stepX, area.right())) {
            const QModelIndex index = indexAt(QPoint(x, y));
            if (index.isValid()) {
                first = qMin(first, index.row());
                last = qMax(last, index.row());
            }
            if (x >= area.right())
                break;
        }
        if (y >= area.bottom())
            break;
    }
    if (last < 0)
        return; // not laid out yet: the layout's own update asks again
    // The visible run plus as many rows after it: rows 20 to 39 on screen request rows 20 to 59,
    // cut at the last row.
    const int end = qMin(count - 1, last + (last - first + 1));
    QStringList files;
    files.reserve(end - first + 1);
    for (int row = first; row <= end; ++row)
        files << model_.fileName(row);
    loader_.request(files);
}

void ImageListView::thumbnailReady(const QString &file)
{
    // The cell is repainted only if its file is still in the list.
    const int row = model_.indexOf(file);
    if (row >= 0)
        update(model_.index(row));
}
