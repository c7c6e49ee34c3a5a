/*
 * Tests the image list's grid view, its thumbnail loader and its drop handling against a running
 * Qt event loop. The fixture builds one model, a loader sized to the delegate's thumbnail box, and
 * a view over both. Each test fills the model, then calls show, which pumps events until the last
 * cell has been laid out. Lazy loading is measured by counting the decodes the loader starts for
 * files that are never written, and cache eviction by removing rows. Drops are sent as synthetic
 * drag and drop events to the viewport, while DroppedImageFiles is checked alone on a hand-built
 * mime payload.
 */
#include "app/ImageListDelegate.h"
#include "app/ImageListDrop.h"
#include "app/ImageListView.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"
#include "imagelist/QStringPrinter.h"
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Pumps events in 20 ms slices until done returns true or 10 seconds pass. A timeout returns
// silently, so every caller follows with its own EXPECT or ASSERT that turns a stall into a
// failure.
void waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class ImageListViewTest : public testing::Test {
protected:
    // The view is constructed from model and loader, which are declared before it and so already
    // exist when it is built.
    ImageListViewTest() : loader(ImageListDelegate::ThumbnailBox()), view(model, loader) {}

    // Zero-pads the index to five digits, so names(3) gives "/nowhere/picture 00000.jpg" to
    // "/nowhere/picture 00002.jpg" and string order matches numeric order. The test never creates
    // the default folder.
    QStringList names(int count, const QString &folder = QStringLiteral("/nowhere"))
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << QStringLiteral("%1/picture %2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        return files;
    }

    // Shows the view at a size and waits for its layout.
    void show(QSize size)
    {
        view.resize(size);
        view.show();
        // An empty model has no cell to wait for. Otherwise the wait ends once the last row has a
        // valid visualRect, which the tests take to mean the layout is done.
        waitUntil([this] { return model.count() == 0 || view.visualRect(model.index(model.count() - 1)).isValid(); });
    }

    ImageListModel model;
    ThumbnailLoader loader;
    ImageListView view;
};

TEST_F(ImageListViewTest, CellsOf118By128InAGridReadLeftToRight)
{
    // Seven cells at three a line fill two lines and put one cell on a third, so rows 3 and 6 each
    // start a line.
    model.append(names(7));
    // Room for three cells a line, besides the scroll bar.
    show(QSize(3 * 130 + 40, 400));

    EXPECT_EQ(view.gridSize(), QSize(130, 133));
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    const QRect first = view.visualRect(model.index(0));
    EXPECT_EQ(first.size(), QSize(118, 128));
    EXPECT_EQ(view.visualRect(model.index(1)).topLeft(), first.topLeft() + QPoint(130, 0));
    EXPECT_EQ(view.visualRect(model.index(2)).topLeft(), first.topLeft() + QPoint(260, 0));
    EXPECT_EQ(view.visualRect(model.index(3)).topLeft(), first.topLeft() + QPoint(0, 133));
    EXPECT_EQ(view.visualRect(model.index(6)).topLeft(), first.topLeft() + QPoint(0, 266));
}

TEST_F(ImageListViewTest, AsksForTheCellsOnScreenAndOneScreenAheadOnly)
{
    model.append(names(2000));
    QStringList reported; // none of the files exist, so each one asked for is reported once
    QObject::connect(&view, &ImageListView::imageUndecodable, [&](const QString &file) { reported << file; });
    // A viewport 3 * 133 = 399 px tall holds three full lines of three cells.
    show(QSize(3 * 130 + 40, 3 * 133));
    waitUntil([this] { return loader.decodesStarted() > 0 && loader.isIdle(); });

    // Three lines of three on screen, as many ahead.
    const int asked = loader.decodesStarted();
    // At least the nine cells on screen, and at most 24: nine on screen plus nine ahead is 18, and
    // the bound leaves six cells of slack.
    EXPECT_GE(asked, 9);
    EXPECT_LE(asked, 24);
    EXPECT_TRUE(reported.contains(model.fileName(0)));
    EXPECT_FALSE(reported.contains(model.fileName(100)));

    // Jumps straight to the end, so everything between the two windows must be skipped.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    waitUntil([&] { return loader.decodesStarted() > asked && loader.isIdle(); });
    EXPECT_TRUE(reported.contains(model.fileName(1999)));
    // Row 1000 lies mid-list, outside both the first window and the last.
    EXPECT_FALSE(reported.contains(model.fileName(1000)));
    // Both screens together stay within twice one screen's bound, which shows that the jump
    // decoded nothing along the way.
    EXPECT_LE(loader.decodesStarted(), 2 * 24);
}

TEST_F(ImageListViewTest, EntriesThatLeaveTheListLeaveTheLoader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    // Real 40x30 PNGs, so the loader can decode them and the cache can fill.
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        files << dir.filePath(QString::fromLatin1(name));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(files.last()));
    }
    model.append(files);
    show(QSize(500, 300));
    waitUntil([this] { return loader.cachedCount() == 3; });
    ASSERT_EQ(loader.cachedCount(), 3);
    EXPECT_FALSE(loader.thumbnail(files.at(1)).isNull());

    // The cache is checked straight after removeRows, with no wait, so eviction must happen
    // synchronously as the row leaves.
    model.removeRows({1});
    EXPECT_EQ(loader.cachedCount(), 2);
    EXPECT_TRUE(loader.thumbnail(files.at(1)).isNull());
    model.clear();
    EXPECT_EQ(loader.cachedCount(), 0);
}

// A file manager's drop: the names the list takes, in drop order.
TEST(ImageListDrop, TakesReadableLocalFilesOnlyWholeAndInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two folders are made: "holiday", which the filter drops, and "album.jpg", which it keeps as
    // if it were a picture.
    const QString folder = dir.path() + QStringLiteral("/holiday");
    QDir().mkpath(folder);
    const QString folderNamedLikeAPicture = dir.path() + QStringLiteral("/album.jpg");
    QDir().mkpath(folderNamedLikeAPicture);
    // 300 'n's plus ".png" is a 304-character name. It is never created, and the expected list
    // still keeps it whole.
    const QString longName = dir.path() + u'/' + QString(300, u'n') + QStringLiteral(".png");
    // Built as raw native bytes so the name is not valid UTF-8, to check that it survives the URL
    // and FromNativePath round trip.
    const QByteArray notUtf8 = ToNativePath(dir.path()) + "/caf\xe9.jpg"; // Latin-1 "café"
    const QString notUtf8Name = FromNativePath(notUtf8);

    QMimeData data;
    data.setUrls({
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/b.jpg")),
        QUrl(QStringLiteral("https://example.org/remote.jpg")),
        QUrl(QStringLiteral("file://otherhost/share/remote.jpg")),
        QUrl::fromLocalFile(folder),
        QUrl::fromLocalFile(longName),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/notes.txt")),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/photo.jpeg")),
        QUrl::fromEncoded(QUrl::fromLocalFile(dir.path()).toEncoded() + "/caf%E9.jpg"),
        QUrl::fromLocalFile(folderNamedLikeAPicture + u'/'),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/scan.TIFF")),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/a.jpg")),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/document.pdf")),
    });

    // Of the twelve URLs, seven survive in drop order. The remote URL, the other-host URL, the
    // plain folder, notes.txt and document.pdf go. None of the kept files is written to disk, and
    // scan.TIFF shows that upper-case extensions count.
    const QStringList expected = {
        dir.path() + QStringLiteral("/b.jpg"),
        longName,
        dir.path() + QStringLiteral("/photo.jpeg"),
        notUtf8Name,
        folderNamedLikeAPicture,
        dir.path() + QStringLiteral("/scan.TIFF"),
        dir.path() + QStringLiteral("/a.jpg"),
    };
    const QStringList dropped = DroppedImageFiles(data);
    EXPECT_EQ(dropped, expected);
    // ASSERT rather than EXPECT, so that at(1) and at(3) below never index out of range.
    ASSERT_EQ(dropped.size(), expected.size());
    // A separate length check, so a shortened long name shows up as a plain size mismatch.
    EXPECT_EQ(dropped.at(1).size(), longName.size());
    EXPECT_EQ(ToNativePath(dropped.at(3)), notUtf8); // the byte that is not UTF-8 comes back
}

TEST_F(ImageListViewTest, AFileDropIsCopiedIntoTheListAfterTheDrop)
{
    show(QSize(500, 300));
    QList<QStringList> dropped;
    QObject::connect(&view, &ImageListView::filesDropped, [&](const QStringList &files) { dropped << files; });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/one.jpg")), QUrl::fromLocalFile(QStringLiteral("/x/two.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/x/three.png"))});
    const QPoint centre = view.viewport()->rect().center();

    // The event offers both copy and move, so the check below shows that the view picks copy
    // itself.
    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction); // a file manager must never move the files away

    QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(dropped.count(), 0); // not inside the file manager's drop
    // The list arrives later through the event loop, one signal for the whole drop.
    waitUntil([&] { return dropped.count() > 0; });
    ASSERT_EQ(dropped.count(), 1);
    // two.txt is filtered out, and one.jpg and three.png keep the order in which they were
    // dropped.
    EXPECT_EQ(dropped.at(0), QStringList({QStringLiteral("/x/one.jpg"), QStringLiteral("/x/three.png")}));

    // Nothing readable: no add at all.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/readme.txt"))});
    QDropEvent none(centre, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &none);
    // Gives any queued filesDropped a chance to arrive before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(dropped.count(), 1);

    // Plain text is no file drop.
    QMimeData plain;
    // Text naming a path, with no URLs, so the view has nothing it treats as a file.
    plain.setText(QStringLiteral("/x/one.jpg"));
    QDragEnterEvent plainEnter(centre, Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &plainEnter);
    EXPECT_FALSE(plainEnter.isAccepted());
}

TEST_F(ImageListViewTest, DraggedEntriesGoWhereTheyAreDroppedAsMoveImageWould)
{
    model.append({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg", "/p/f.jpg"});
    show(QSize(3 * 130 + 40, 400));
    // Drop points below are built from the laid-out cell rects, so they follow the grid's real
    // geometry.
    const auto rect = [this](int row) { return view.visualRect(model.index(row)); };

    // Where a drop point puts the entries: before a cell on its left half, after it on its right
    // half, in the gap after a cell's line, and after everything below the last line.
    const struct {
        QPoint pos;
        int row;
    } places[] = {
        {rect(1).center() - QPoint(10, 0), 1},
        {rect(1).center() + QPoint(10, 0), 2},
        {rect(3).topLeft() + QPoint(5, 5), 3},
        {rect(2).topRight() + QPoint(6, 5), 3},
        {rect(5).bottomRight() + QPoint(6, 0), 6},
        {QPoint(rect(0).left() + 5, rect(5).bottom() + 60), 6},
    };
    // The third and fourth points both give row 3: one lands inside cell 3's left half, the other
    // in the 12 px gap right of cell 2 at the end of line one. The last two points fall past cell
    // 5 or below the last line, so they append at row 6.
    for (const auto &place : places)
        EXPECT_EQ(view.insertionRow(place.pos), place.row) << place.pos.x() << "," << place.pos.y();

    // a and c dragged between e and f: they keep their order.
    std::unique_ptr<QMimeData> rows(model.mimeData({model.index(0), model.index(2)}));
    // Left of f's centre gives row 5.
    const int beforeF = view.insertionRow(rect(5).center() - QPoint(10, 0));
    // Dropping rows 0 and 2 before row 5 removes a and c and reinserts them, in order, ahead of f.
    ASSERT_TRUE(model.dropMimeData(rows.get(), Qt::MoveAction, beforeF, 0, {}));
    EXPECT_EQ(model.fileNames(), QStringList({"/p/b.jpg", "/p/d.jpg", "/p/e.jpg", "/p/a.jpg", "/p/c.jpg", "/p/f.jpg"}));
}

} // namespace
