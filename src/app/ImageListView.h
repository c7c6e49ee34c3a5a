#pragma once

#include <QListView>
#include <QTimer>

class ImageListModel;
class ThumbnailLoader;

// The thumbnail view of the image list: cells of 118 x 128 in a grid with gaps of 12 and 5, read
// left to right and top to bottom, scrolled vertically only. It asks the loader for the thumbnails
// of the cells on screen and one screen ahead (never decoding itself), takes files dropped from
// a file manager, and lets the user drag entries to a new place in the list.
class ImageListView : public QListView {
    Q_OBJECT
public:
    static constexpr int HorizontalGap = 12;
    static constexpr int VerticalGap = 5;

    ImageListView(ImageListModel &model, ThumbnailLoader &loader, QWidget *parent = nullptr);

    // The row that stands for "the selected entry": the current row when it is selected, else the
    // first selected row; -1 without a selection.
    int selectedIndex() const;
    // Where entries dragged to a point of the viewport go: the row they are put before (the
    // number of entries for the end).
    int insertionRow(const QPoint &pos) const;

signals:
    // Readable local files dropped from outside, in drop order (sent once the drop has ended).
    void filesDropped(const QStringList &files);
    // The loader could not decode the thumbnail of an entry: it has to leave the list.
    void imageUndecodable(const QString &file);
    // A left click anywhere on the view, and a double-click.
    void viewClicked();
    void viewDoubleClicked();
    void deletePressed();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void updateGeometries() override;

private:
    bool isOwnDrag(const QDropEvent *event) const;
    // Takes a drag of our own entries as a move (with the insertion bar), files as a copy.
    void acceptDrag(QDragMoveEvent *event);
    void showInsertionAt(const QPoint &pos);
    void endInternalDrag();
    void autoScrollTick();
    void requestVisibleThumbnails();
    void thumbnailReady(const QString &file);

    ImageListModel &model_;
    ThumbnailLoader &loader_;
    QTimer requestTimer_;    // gathers scrolls and resizes into one thumbnail request
    QTimer autoScrollTimer_; // scrolls while a drag holds near the top or bottom edge
    QPoint dragPos_;
    int insertionRow_ = -1;  // the drop indicator's place during an internal drag, -1 for none
};
