#include "imagelist/ImageListModel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace {

// The caption: the name after the last separator of either kind, as the list shows it.
QString captionOf(const QString &file)
{
    const qsizetype separator = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    return file.mid(separator + 1);
}

// Rows dragged out of one list must not be dropped as row numbers into another list, in this
// program or in a second copy of it: the data names the model and the process it came from.
struct DragSource {
    qint64 process = 0;
    quint64 model = 0;
    friend bool operator==(const DragSource &, const DragSource &) = default;
};

DragSource dragSourceOf(const ImageListModel *model)
{
    return {QCoreApplication::applicationPid(), quint64(reinterpret_cast<quintptr>(model))};
}

} // namespace

ImageListModel::ImageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ImageListModel::count() const
{
    return int(files_.size());
}

QString ImageListModel::fileName(int row) const
{
    return row >= 0 && row < files_.size() ? files_.at(row) : QString();
}

QStringList ImageListModel::fileNames() const
{
    return files_;
}

bool ImageListModel::contains(const QString &file) const
{
    return nameCounts_.contains(file);
}

int ImageListModel::indexOf(const QString &file) const
{
    return contains(file) ? int(files_.indexOf(file)) : -1;
}

void ImageListModel::append(const QStringList &files)
{
    if (files.isEmpty())
        return;
    beginInsertRows(QModelIndex(), count(), count() + int(files.size()) - 1);
    files_.append(files);
    for (const QString &file : files)
        ++nameCounts_[file];
    endInsertRows();
}

void ImageListModel::removeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int row) { return row < 0 || row >= count(); }),
               rows.end());
    // Runs of neighbouring rows go in one signal each, from the bottom up so that the row
    // numbers of the runs still to come stay valid.
    qsizetype end = rows.size();
    while (end > 0) {
        qsizetype start = end - 1;
        while (start > 0 && rows.at(start - 1) == rows.at(start) - 1)
            --start;
        const int first = rows.at(start), last = rows.at(end - 1);
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row) {
            auto name = nameCounts_.find(files_.at(row));
            if (--name.value() == 0)
                nameCounts_.erase(name);
        }
        files_.remove(first, last - first + 1);
        endRemoveRows();
        end = start;
    }
}

void ImageListModel::clear()
{
    if (files_.isEmpty())
        return;
    beginResetModel();
    files_.clear();
    nameCounts_.clear();
    endResetModel();
}

void ImageListModel::reorder(const QList<int> &newOrder)
{
    // Only a permutation of the rows is an order; anything else would lose or copy entries.
    if (newOrder.size() != files_.size())
        return;
    QList<int> newRowOf(files_.size(), -1);
    for (int k = 0; k < newOrder.size(); ++k) {
        const int old = newOrder.at(k);
        if (old < 0 || old >= count() || newRowOf.at(old) != -1)
            return;
        newRowOf[old] = k;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QStringList reordered;
    reordered.reserve(files_.size());
    for (int old : newOrder)
        reordered.append(files_.at(old));
    files_ = std::move(reordered);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf.at(index.row())));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool ImageListModel::move(int src, int dst)
{
    if (src < 0 || src >= count() || dst < 0 || dst >= count() || src == dst)
        return false;
    // beginMoveRows names the row the moved one goes before, counted before the move.
    if (!beginMoveRows(QModelIndex(), src, src, QModelIndex(), dst > src ? dst + 1 : dst))
        return false;
    files_.move(src, dst);
    endMoveRows();
    return true;
}

int ImageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &file = files_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return captionOf(file);
    case Qt::ToolTipRole:
    case FileNameRole: return file;
    default: return {};
    }
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // Rows are dropped between entries, never onto one.
    return index.isValid() ? (base | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled : base | Qt::ItemIsDropEnabled;
}

QStringList ImageListModel::mimeTypes() const
{
    return {QString::fromLatin1(RowsMimeType)};
}

QMimeData *ImageListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.model() == this)
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return nullptr;
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    const DragSource source = dragSourceOf(this);
    stream << source.process << source.model << rows;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(RowsMimeType), encoded);
    return data;
}

QList<int> ImageListModel::draggedRows(const QMimeData *data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(RowsMimeType)))
        return {};
    QDataStream stream(data->data(QString::fromLatin1(RowsMimeType)));
    DragSource source;
    QList<int> rows;
    stream >> source.process >> source.model >> rows;
    if (stream.status() != QDataStream::Ok || !(source == dragSourceOf(this)))
        return {};
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The list may have changed since the drag began; rows it no longer has are no rows.
    if (rows.isEmpty() || rows.front() < 0 || rows.back() >= count())
        return {};
    return rows;
}

bool ImageListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                     const QModelIndex &) const
{
    return action == Qt::MoveAction && !draggedRows(data).isEmpty();
}

bool ImageListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                  const QModelIndex &parent)
{
    if (action != Qt::MoveAction)
        return false;
    const QList<int> dragged = draggedRows(data);
    if (dragged.isEmpty())
        return false;
    // Dropped onto an entry: before it; onto the empty space after the last entry: at the end.
    if (row < 0)
        row = parent.isValid() ? parent.row() : count();
    row = std::clamp(row, 0, count());

    // The rows that stay, in order, with the dragged rows in their own order slotted in before
    // the first staying row at or after the drop row.
    QList<int> newOrder;
    newOrder.reserve(count());
    QList<bool> isDragged(count(), false);
    for (int r : dragged)
        isDragged[r] = true;
    bool placed = false;
    for (int r = 0; r < count(); ++r) {
        if (isDragged.at(r))
            continue;
        if (!placed && r >= row) {
            newOrder.append(dragged);
            placed = true;
        }
        newOrder.append(r);
    }
    if (!placed)
        newOrder.append(dragged);
    reorder(newOrder);
    return true;
}

Qt::DropActions ImageListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions ImageListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}
