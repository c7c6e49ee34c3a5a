#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The ordered sources of the next job: one row per file, identified by its full path exactly as
// given. Rows are appended in batches (one insert signal per batch), so 10,000 files add at once.
class ImageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int FileNameRole = Qt::UserRole + 1; // the full path (QString)
    // The MIME type of rows dragged inside the list: their row numbers, in list order.
    static constexpr const char *RowsMimeType = "application/x-velmoz-image-rows";

    // Qt::DisplayRole: the caption (the file name without its folder); Qt::ToolTipRole: the full
    // path; Qt::DecorationRole: nothing (the view's delegate asks the thumbnail loader itself).
    explicit ImageListModel(QObject *parent = nullptr);

    int count() const;
    QString fileName(int row) const;
    QStringList fileNames() const;            // in list order
    bool contains(const QString &file) const; // exact, case-sensitive, O(1)
    int indexOf(const QString &file) const;   // first row of that exact name, -1 for none
    void append(const QStringList &files);    // one beginInsertRows/endInsertRows
    // Any order, duplicates ignored. The model does not override the row-range removeRows of
    // QAbstractItemModel on purpose: after an internal drag with Qt::MoveAction the view calls it
    // to drop the source rows, which dropMimeData has moved already.
    void removeRows(QList<int> rows);
    void clear();
    // Puts the rows in the order given (newOrder[k] = old row of the row that goes to k): one
    // layoutChanged, persistent indexes (and so the selection) follow their rows.
    void reorder(const QList<int> &newOrder);
    // Moves row src to dst (the rows between shift by one); false when nothing moved. Selection
    // follows (beginMoveRows).
    bool move(int src, int dst);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Drag to reorder inside the list: rows dragged as the internal MIME type and dropped before
    // `row` move there, in their order, as MoveImage would; Qt::MoveAction only. External drops
    // are not handled here (the view does).
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    // The rows a drag carried, valid, without duplicates and in list order; empty when the data
    // is not ours.
    QList<int> draggedRows(const QMimeData *data) const;

    QStringList files_;
    // How many rows hold each name, for the O(1) duplicate test (the list may hold a name twice
    // only if a caller appends it so; the manager never does).
    QHash<QString, int> nameCounts_;
};
