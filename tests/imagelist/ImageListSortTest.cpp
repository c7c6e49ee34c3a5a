#include "imagelist/ImageListManager.h"
#include "imagelist/ImageListModel.h"

#include "support/FakePrompts.h"
#include "support/TestFiles.h"
#include "util/NativePath.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

struct SortCase {
    const char *name;
    TSortMode mode;
    TSortType type;
    QStringList input;
    QStringList expected;
};

QStringList sorted(const QStringList &files, TSortMode mode, TSortType type)
{
    FakePrompts prompts;
    ImageListManager manager(prompts);
    ImageListModel model;
    model.append(files);
    manager.SortImages(mode, type, &model);
    return model.fileNames();
}

const QStringList kNames = {"/z/b.jpg", "/q/A.jpg", "/p/a.jpg", "/a/ab.jpg", "/p/B.png", "relative\\c.jpg"};
const QStringList kTypes = {"/p/y.tiff", "/p/x.tif", "/p/c.jpg", "/p/a.JPG", "/p/b.jpg", "/p.v2/noext", "/p/d.png"};

} // namespace

class SortByName : public testing::TestWithParam<SortCase> {};

// Name and type need no files: the keys come from the names alone.
TEST_P(SortByName, OrdersAsTheKeysSay)
{
    EXPECT_EQ(sorted(GetParam().input, GetParam().mode, GetParam().type), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ImageListSort, SortByName,
    testing::Values(
        // Folders do not count; 'A.jpg' and 'a.jpg' tie and keep their order; a proper prefix is less.
        SortCase{"NameAscending", smByName, stAscend, kNames,
                 {"/q/A.jpg", "/p/a.jpg", "/a/ab.jpg", "/z/b.jpg", "/p/B.png", "relative\\c.jpg"}},
        SortCase{"NameDescending", smByName, stDescend, kNames,
                 {"relative\\c.jpg", "/p/B.png", "/z/b.jpg", "/a/ab.jpg", "/q/A.jpg", "/p/a.jpg"}},
        // The extension keeps its case, so '.JPG' comes before '.jpg'; equal extensions fall back to
        // the name, in the same direction; 'x.tif' comes before 'y.tiff'.
        SortCase{"TypeAscending", smByType, stAscend, kTypes,
                 {"/p.v2/noext", "/p/a.JPG", "/p/b.jpg", "/p/c.jpg", "/p/d.png", "/p/x.tif", "/p/y.tiff"}},
        SortCase{"TypeDescending", smByType, stDescend, kTypes,
                 {"/p/y.tiff", "/p/x.tif", "/p/d.png", "/p/c.jpg", "/p/b.jpg", "/p/a.JPG", "/p.v2/noext"}}),
    [](const testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

class SortByFile : public testing::Test {
protected:
    QString file(const QString &name, qint64 size = 0)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(out.resize(size)) << "sparse files on this file system";
        return path;
    }

    // Modified `seconds` ago plus a fraction of a second.
    static void modified(const QString &path, long seconds, long nanoseconds = 0)
    {
        const timespec then{std::time(nullptr) - seconds, nanoseconds};
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, ToNativePath(path).constData(), times, 0), 0);
    }

    QTemporaryDir dir;
};

TEST_F(SortByFile, ByDateToTheSecondThenByName)
{
    const QString a = file("a.jpg"), b = file("b.jpg"), c = file("C.jpg"), d = file("d.jpg");
    modified(a, 100, 0);
    modified(c, 100, 700'000'000); // the same second as a: fractions do not count
    modified(b, 50);
    modified(d, 200);
    EXPECT_EQ(sorted({c, b, d, a}, smByDateModified, stAscend), (QStringList{d, a, c, b}));
    EXPECT_EQ(sorted({c, b, d, a}, smByDateModified, stDescend), (QStringList{b, c, a, d}));
}

TEST_F(SortByFile, BySizeAsSixtyFourBitNumbers)
{
    // 3 GiB is negative in 32 bits; 4 GiB + 1 is 1 in its low 32 bits.
    const QString small = file("small.jpg", 5), a = file("a.jpg", 10), b = file("B.jpg", 10),
                  big = file("big.tif", 3LL << 30), bigger = file("bigger.tif", (4LL << 30) + 1);
    EXPECT_EQ(sorted({bigger, b, big, a, small}, smBySize, stAscend), (QStringList{small, a, b, big, bigger}));
    EXPECT_EQ(sorted({bigger, b, big, a, small}, smBySize, stDescend), (QStringList{bigger, big, b, a, small}));
}

// A file gone since it was listed has no date and no size: such entries go after all others in
// either direction, in name order among themselves, and the sort stays a proper order.
TEST_F(SortByFile, VanishedFilesGoLastInNameOrder)
{
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << file(QStringLiteral("f%1.jpg").arg(i, 2, 10, QChar(u'0')), (i * 7) % 40);
    QStringList gone;
    for (int i = 3; i < 40; i += 4) {
        QFile::remove(files[i]);
        gone << files[i];
    }
    QStringList goneDescending = gone;
    std::reverse(goneDescending.begin(), goneDescending.end());
    for (TSortMode mode : {smBySize, smByDateModified})
        for (TSortType type : {stAscend, stDescend}) {
            SCOPED_TRACE(int(mode) * 2 + int(type));
            QStringList input = files;
            std::rotate(input.begin(), input.begin() + 17, input.end());
            const QStringList result = sorted(input, mode, type);
            ASSERT_EQ(result.size(), files.size());
            EXPECT_EQ(result.mid(result.size() - gone.size()), type == stAscend ? gone : goneDescending);
        }
    // A dangling link is a name that is there: it sorts by its own date and size.
    const QString link = dir.filePath("link.jpg");
    ASSERT_EQ(::symlink("nowhere", ToNativePath(link).constData()), 0);
    EXPECT_EQ(sorted({gone[0], link}, smBySize, stAscend), (QStringList{link, gone[0]}));
}

TEST(ImageListSort, SelectionStaysOnTheSameFiles)
{
    FakePrompts prompts;
    ImageListManager manager(prompts);
    ImageListModel model;
    model.append({"/p/d.jpg", "/p/b.jpg", "/p/a.jpg", "/p/c.jpg"});
    QItemSelectionModel selection(&model);
    selection.select(model.index(0), QItemSelectionModel::Select);
    selection.select(model.index(2), QItemSelectionModel::Select);
    manager.SortImages(smByName, stAscend, &model);
    ASSERT_EQ(model.fileNames(), (QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}));
    QStringList selected;
    for (const QModelIndex &index : selection.selectedIndexes())
        selected << index.data(ImageListModel::FileNameRole).toString();
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"/p/a.jpg", "/p/d.jpg"}));
}
