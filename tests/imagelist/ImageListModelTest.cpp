/*
 * These tests check ImageListModel's rows and roles, its lookup by exact file name, and its
 * removal, reorder, move and internal drag-and-drop. They also check that a QItemSelectionModel on
 * the model keeps pointing at the same files after rows change. The helpers in the anonymous
 * namespace build paths of the form "/pics/<letter>.jpg" and read a list back as a word of those
 * letters, so each expected order fits in one short string.
 */
#include "imagelist/ImageListManager.h"
#include "imagelist/ImageListModel.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QMimeData>

#include <memory>

namespace {

// Makes one path per character, in order: "abc" gives "/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg".
QStringList letters(const QString &text)
{
    QStringList files;
    for (QChar c : text)
        files << QStringLiteral("/pics/%1.jpg").arg(c);
    return files;
}

// The list as a short word: "/pics/a.jpg", "/pics/b.jpg" reads "ab".
QString word(const ImageListModel &model)
{
    QString text;
    for (const QString &file : model.fileNames())
        text += file.at(6);
    return text;
}

// Reads the selected files as a word in list order, whatever order they were selected in. Like
// word, it takes the character after "/pics/", so it only suits paths made by letters.
QString selectedWord(const ImageListModel &model, const QItemSelectionModel &selection)
{
    QList<int> rows;
    for (const QModelIndex &index : selection.selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QString text;
    for (int row : rows)
        text += model.fileName(row).at(6);
    return text;
}

// The Select flag adds each row and keeps the rows already selected.
void select(QItemSelectionModel &selection, const QList<int> &rows)
{
    for (int row : rows)
        selection.select(selection.model()->index(row, 0), QItemSelectionModel::Select);
}

} // namespace

TEST(ImageListModel, RowsAreTheFilesWithTheirCaptionsAndExactNames)
{
    ImageListModel model;
    int inserts = 0;
    // Counts rowsInserted signals, so a batch append can be checked to be a single insert.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
    model.append({QStringLiteral("/pics/Holiday.JPG"), QStringLiteral("relative\\win.tif"),
                  QStringLiteral("/pics/holiday.JPG")});
    EXPECT_EQ(inserts, 1) << "a batch is one insert";
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(model.data(first, Qt::DisplayRole).toString(), QStringLiteral("Holiday.JPG"));
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("win.tif"));
    EXPECT_EQ(model.data(first, Qt::ToolTipRole).toString(), QStringLiteral("/pics/Holiday.JPG"));
    EXPECT_EQ(model.data(first, ImageListModel::FileNameRole).toString(), QStringLiteral("/pics/Holiday.JPG"));
    EXPECT_FALSE(model.data(first, Qt::DecorationRole).isValid());

    // Identity is the exact name: case and spelling of the path count.
    EXPECT_TRUE(model.contains(QStringLiteral("/pics/holiday.JPG")));
    EXPECT_FALSE(model.contains(QStringLiteral("/pics/HOLIDAY.JPG")));
    EXPECT_FALSE(model.contains(QStringLiteral("/pics//Holiday.JPG")));
    // The lower-case name is a different file from row 0, so its own row, 2, is found.
    EXPECT_EQ(model.indexOf(QStringLiteral("/pics/holiday.JPG")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("/pics/none.jpg")), -1);
}

TEST(ImageListModel, RemovingRowsInAnyOrderKeepsTheNameIndexTrue)
{
    ImageListModel model;
    model.append(letters(QStringLiteral("abcdefg")));
    // Unordered, repeated and out-of-range rows: the named rows go, nothing else.
    model.removeRows({5, 1, 2, 5, -1, 99, 6});
    EXPECT_EQ(word(model), QStringLiteral("ade"));
    EXPECT_FALSE(model.contains(QStringLiteral("/pics/b.jpg")));
    EXPECT_FALSE(model.contains(QStringLiteral("/pics/g.jpg")));
    EXPECT_TRUE(model.contains(QStringLiteral("/pics/e.jpg")));
    EXPECT_EQ(model.indexOf(QStringLiteral("/pics/e.jpg")), 2);

    // A name listed twice stays known until its last row goes.
    model.append({QStringLiteral("/pics/a.jpg")});
    // After the append the list reads "adea". Removing row 0 leaves "dea", so a is still known,
    // now at row 2.
    model.removeRows({0});
    EXPECT_TRUE(model.contains(QStringLiteral("/pics/a.jpg")));
    EXPECT_EQ(model.indexOf(QStringLiteral("/pics/a.jpg")), 2);

    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_FALSE(model.contains(QStringLiteral("/pics/a.jpg")));
}

TEST(ImageListModel, ReorderCarriesTheSelectionWithItsFiles)
{
    ImageListModel model;
    model.append(letters(QStringLiteral("abcde")));
    QItemSelectionModel selection(&model);
    select(selection, {1, 3}); // b and d
    // NoUpdate moves the current index to d without changing the selection, so the current index
    // can be checked on its own after the reorder.
    selection.setCurrentIndex(model.index(3), QItemSelectionModel::NoUpdate);

    // Reversing puts b at row 3 and d at row 1, so the selection reads "db" in row order.
    model.reorder({4, 3, 2, 1, 0});
    EXPECT_EQ(word(model), QStringLiteral("edcba"));
    EXPECT_EQ(selectedWord(model, selection), QStringLiteral("db"));
    EXPECT_EQ(model.fileName(selection.currentIndex().row()), QStringLiteral("/pics/d.jpg"));

    // What is no permutation of the rows changes nothing.
    for (const QList<int> &bad : {QList<int>{0, 1, 2, 3}, QList<int>{0, 0, 1, 2, 3}, QList<int>{0, 1, 2, 3, 5}}) {
        model.reorder(bad);
        EXPECT_EQ(word(model), QStringLiteral("edcba"));
    }
}

TEST(ImageListModel, MoveShiftsTheRowsBetweenAndTheSelectionFollows)
{
    ImageListModel model;
    model.append(letters(QStringLiteral("abcde")));
    QItemSelectionModel selection(&model);
    select(selection, {0});
    // a leaves row 0 and lands at row 3, and b, c, d each shift up one row: "bcdae".
    EXPECT_TRUE(model.move(0, 3));
    EXPECT_EQ(word(model), QStringLiteral("bcdae"));
    EXPECT_EQ(selectedWord(model, selection), QStringLiteral("a"));
    EXPECT_TRUE(model.move(4, 0));
    EXPECT_EQ(word(model), QStringLiteral("ebcda"));
    // Moving a row onto itself, or from or to a row past the end, returns false and leaves the
    // list as it was.
    EXPECT_FALSE(model.move(2, 2));
    EXPECT_FALSE(model.move(5, 0));
    EXPECT_FALSE(model.move(0, 5));
    EXPECT_EQ(word(model), QStringLiteral("ebcda"));
}

// An internal drop puts the dragged rows, in their order, before the drop row, as moving them
// one by one would.
struct DropCase {
    const char *name;
    QList<int> dragged;
    int row;            // -1: onto an entry (parentRow) or past the last one
    int parentRow;      // -1: no entry under the drop
    const char *expected;
};

class InternalDrop : public testing::TestWithParam<DropCase> {};

TEST_P(InternalDrop, MovesTheDraggedRowsBeforeTheDropRow)
{
    const DropCase &c = GetParam();
    ImageListModel model;
    model.append(letters(QStringLiteral("abcdef")));
    QItemSelectionModel selection(&model);
    select(selection, c.dragged);
    QModelIndexList dragged;
    for (int row : c.dragged)
        dragged << model.index(row);
    // The caller owns the returned data, so the unique_ptr deletes it.
    std::unique_ptr<QMimeData> data(model.mimeData(dragged));
    ASSERT_TRUE(data);
    const QModelIndex parent = c.parentRow >= 0 ? model.index(c.parentRow) : QModelIndex();
    ASSERT_TRUE(model.canDropMimeData(data.get(), Qt::MoveAction, c.row, 0, parent));
    EXPECT_TRUE(model.dropMimeData(data.get(), Qt::MoveAction, c.row, 0, parent));
    EXPECT_EQ(word(model), QString::fromLatin1(c.expected));
    // The dragged files stay selected wherever they went.
    QString draggedWord;
    // letters("abcdef") puts letter 'a' + i at row i, so each dragged row's letter comes from its
    // original row.
    for (int row : c.dragged)
        draggedWord += QChar(u'a' + row);
    std::sort(draggedWord.begin(), draggedWord.end());
    QString selected = selectedWord(model, selection);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, draggedWord);
}

// Traces: ScatteredRowsKeepTheirOrder takes a, c, e out, and the drop goes before c's place behind
// b, giving "bacedf". OntoAnEntry has row -1 with parent d, so a lands before d: "bcadef".
// PastTheEnd appends a and b. Drops onto a dragged row, before the row itself, or of all rows,
// leave "abcdef".
INSTANTIATE_TEST_SUITE_P(
    ImageListModel, InternalDrop,
    testing::Values(DropCase{"OneRowForward", {1}, 4, -1, "acdbef"},
                    DropCase{"OneRowBack", {4}, 1, -1, "aebcdf"},
                    DropCase{"ScatteredRowsKeepTheirOrder", {4, 0, 2}, 2, -1, "bacedf"},
                    DropCase{"OntoAnEntry", {0}, -1, 3, "bcadef"},
                    DropCase{"PastTheEnd", {0, 1}, -1, -1, "cdefab"},
                    DropCase{"OntoADraggedRow", {1, 2}, 2, -1, "abcdef"},
                    DropCase{"BeforeItself", {3}, 3, -1, "abcdef"},
                    DropCase{"AllRows", {0, 1, 2, 3, 4, 5}, 0, -1, "abcdef"}),
    [](const testing::TestParamInfo<DropCase> &info) { return std::string(info.param.name); });

TEST(ImageListModel, DropsOnlyItsOwnRowsAsAMove)
{
    ImageListModel model, other;
    model.append(letters(QStringLiteral("abc")));
    other.append(letters(QStringLiteral("xyz")));
    std::unique_ptr<QMimeData> fromOther(other.mimeData({other.index(0)}));
    std::unique_ptr<QMimeData> own(model.mimeData({model.index(0)}));
    QMimeData uris;
    uris.setText(QStringLiteral("file:///pics/q.jpg"));
    // Data made by another model, plain text and a copy action are all refused, even at a valid
    // row.
    EXPECT_FALSE(model.dropMimeData(fromOther.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_FALSE(model.dropMimeData(&uris, Qt::MoveAction, 2, 0, {}));
    EXPECT_FALSE(model.dropMimeData(own.get(), Qt::CopyAction, 2, 0, {}));
    EXPECT_FALSE(model.canDropMimeData(own.get(), Qt::CopyAction, 2, 0, {}));
    // Rows the list no longer has when the drop comes are no rows.
    model.removeRows({1, 2});
    model.append(letters(QStringLiteral("bc")));
    std::unique_ptr<QMimeData> lastRow(model.mimeData({model.index(2)}));
    model.removeRows({2});
    EXPECT_FALSE(model.dropMimeData(lastRow.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(word(model), QStringLiteral("ab"));

    // Items can be dragged, the top level takes drops, and a move is the only drop action offered.
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    EXPECT_EQ(model.supportedDropActions(), Qt::MoveAction);
}
