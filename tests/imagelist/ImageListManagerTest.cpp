/*
 * Tests ImageListManager on a real ImageListModel, with files written to a temporary folder and
 * FakePrompts standing in for the dialogs by counting progress events and steps, recording
 * rejected names, and cancelling or calling back at a chosen event. Adding runs in two phases, an
 * Analysing scan and a Loading loop over the candidates, and the tests cancel or throw in each.
 * Folder scans are checked for their order, the names they take and links leading back up the
 * tree. Removing, moving and lookup are checked on the model, and each call is also made with no
 * model.
 */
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
#include <unistd.h>

#include <ctime>
#include <stdexcept>

namespace {

// The first bytes of a JPEG: all that adding a file looks at.
const QByteArray kJpegHead = QByteArray::fromHex("ffd8ffe000104a46494600");

class ImageListManagerTest : public testing::Test {
protected:
    // Every test runs with a breath interval of 0, and the event numbers used with onEvent and
    // cancelAtEvent below are counted under that setting.
    ImageListManagerTest() { manager.setBreathInterval(0); }

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // A picture as far as adding can tell; folders on the way are made.
    QString picture(const QString &relative)
    {
        // Only the head bytes are written; adding judges content, as photo.dat being listed and
        // notes.jpg being refused show.
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        WriteTestFile(file, kJpegHead);
        return file;
    }

    QStringList pictures(const QStringList &relatives)
    {
        QStringList files;
        for (const QString &relative : relatives)
            files << picture(relative);
        return files;
    }

    // The brace lists give mode, chosen files, folder and recursion, so a selection passes no
    // folder and a folder passes no files.
    void addSelected(const QStringList &files) { manager.AddImages({mdAddSelected, files, {}, false}, &model); }
    void addFolder(const QString &folder, bool recursive)
    {
        manager.AddImages({mdAddFolder, {}, folder, recursive}, &model);
    }

    // The list's files relative to the test folder.
    QStringList listed() const
    {
        QStringList files;
        for (const QString &file : model.fileNames())
            files << QDir(dir.path()).relativeFilePath(file);
        return files;
    }

    QTemporaryDir dir;
    FakePrompts prompts;
    // Declared after prompts, so prompts is built before the manager that takes it and destroyed
    // after it.
    ImageListManager manager{prompts};
    ImageListModel model;
};

} // namespace

TEST_F(ImageListManagerTest, AddsChosenFilesInOrderAndRejectsListedAndUnreadableOnes)
{
    const QStringList files = pictures({"c.jpg", "a.jpg", "b.JPG"});
    addSelected({files[0]});
    // Resetting the steps after c.jpg is listed leaves only the second add counted.
    prompts.steps = 0;
    // The progress shows "Analysing..." first, then "Loading..." over the candidates.
    QList<ProgressKind> kindAtEvent;
    prompts.onEvent = [&](int) { kindAtEvent << *prompts.progressKind; };

    const QString text = path("notes.jpg"), empty = path("empty.png"), missing = path("gone.jpg");
    WriteTestFile(text, "just some words");
    WriteTestFile(empty, {});
    const QString otherCase = path("C.jpg");
    // C.jpg differs from c.jpg only in case, and names are compared exactly, so it is a new entry.
    QFile::copy(files[0], otherCase);
    // Nine candidates: c.jpg was listed before and the second a.jpg repeats the first, so both are
    // rejected as existing; notes.jpg, empty.png and gone.jpg are unreadable; a.jpg, b.JPG, C.jpg
    // and photo.dat are added.
    addSelected({files[1], files[0], text, files[1], files[2], empty, missing, otherCase,
                 // No extension test for chosen files: content decides.
                 picture("photo.dat")});

    EXPECT_EQ(listed(), (QStringList{"c.jpg", "a.jpg", "b.JPG", "C.jpg", "photo.dat"}));
    EXPECT_EQ(prompts.rejectedExisting, (QStringList{files[0], files[1]}));
    EXPECT_EQ(prompts.rejectedInvalid, (QStringList{text, empty, missing}));
    ASSERT_FALSE(kindAtEvent.isEmpty());
    EXPECT_EQ(kindAtEvent.first(), ProgressKind::Analysing);
    EXPECT_EQ(kindAtEvent.last(), ProgressKind::Loading);
    // progressCount counts all 9 candidates, while steps leave out the 2 already listed, giving 7.
    EXPECT_EQ(prompts.progressCount, 9);
    EXPECT_EQ(prompts.steps, 7) << "a listed file costs no step";
    EXPECT_FALSE(prompts.progressOpen);
}

TEST_F(ImageListManagerTest, AddingAFolderTwiceListsItsImagesOnceAndRejectsThemAll)
{
    pictures({"set/b.jpg", "set/a.png", "set/readme.txt"});
    addFolder(path("set"), false);
    EXPECT_EQ(listed(), (QStringList{"set/a.png", "set/b.jpg"}));
    EXPECT_TRUE(prompts.rejectedExisting.isEmpty());
    EXPECT_TRUE(prompts.rejectedInvalid.isEmpty());

    // The trailing slash yields the same paths as before, so each is rejected as listed, in name
    // order, and nothing is added twice.
    addFolder(path("set/"), false);
    EXPECT_EQ(listed(), (QStringList{"set/a.png", "set/b.jpg"}));
    EXPECT_EQ(prompts.rejectedExisting, (QStringList{path("set/a.png"), path("set/b.jpg")}));
    EXPECT_FALSE(prompts.progressOpen);
}

TEST_F(ImageListManagerTest, NothingToAddOpensNoSecondDialog)
{
    QList<ProgressKind> kinds;
    prompts.onEvent = [&](int) { kinds << *prompts.progressKind; };
    // A missing folder and an empty selection leave nothing to load, so at most the analysing
    // progress may appear.
    addFolder(path("no such folder"), true);
    addSelected({});
    EXPECT_EQ(model.count(), 0);
    EXPECT_FALSE(kinds.contains(ProgressKind::Loading));
    EXPECT_TRUE(prompts.rejectedExisting.isEmpty() && prompts.rejectedInvalid.isEmpty());
    EXPECT_FALSE(prompts.progressOpen);
}

TEST_F(ImageListManagerTest, CancelWhileAnalysingAddsNothing)
{
    pictures({"set/a.jpg", "set/b.jpg", "set/deep/c.jpg", "set/deep/er/d.jpg"});
    model.append({path("set/a.jpg")});
    // At once, and in the middle of the scan (every entry of a folder asks).
    for (int cancelAt : {1, 2, 4}) {
        SCOPED_TRACE(cancelAt);
        FakePrompts cancelling;
        cancelling.cancelAtEvent = cancelAt;
        ImageListManager scanning(cancelling);
        scanning.setBreathInterval(0);
        scanning.AddImages({mdAddFolder, {}, path("set"), true}, &model);
        // a.jpg was listed beforehand, yet no rejection is reported, wherever in the scan the
        // cancel came.
        EXPECT_EQ(model.count(), 1);
        EXPECT_TRUE(cancelling.rejectedExisting.isEmpty()) << "no rejected-images dialog";
        EXPECT_FALSE(cancelling.progressOpen);
    }
}

TEST_F(ImageListManagerTest, CancelWhileLoadingKeepsWhatWasAddedAndShowsWhatWasRejected)
{
    const QStringList files = pictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    const QString text = path("words.jpg");
    WriteTestFile(text, "words");
    model.append({files[4]});
    prompts.cancelAfterSteps = 3;
    // Steps stop after 3: e.jpg is listed and takes no step, then come a.jpg (1), words.jpg (2,
    // unreadable) and b.jpg (3); c.jpg, d.jpg and the second e.jpg are never reached.
    addSelected({files[4], files[0], text, files[1], files[2], files[3], files[4]});
    EXPECT_EQ(listed(), (QStringList{"e.jpg", "a.jpg", "b.jpg"}));
    // Only what came before the Cancel is reported.
    EXPECT_EQ(prompts.rejectedExisting, QStringList{files[4]});
    EXPECT_EQ(prompts.rejectedInvalid, QStringList{text});
    EXPECT_FALSE(prompts.progressOpen);
}

TEST_F(ImageListManagerTest, AnErrorWhileLoadingStillListsAddedFilesAndReportsRejectedOnes)
{
    const QStringList files = pictures({"a.jpg", "b.jpg", "c.jpg"});
    model.append({files[2]});
    // The first breath of the loading loop is event 2 (event 1 is while analysing); the third
    // event comes after the first file.
    prompts.onEvent = [](int event) {
        if (event == 3)
            throw std::runtime_error("out of memory");
    };
    // c.jpg is rejected as listed, a.jpg is added, and the throw at event 3 comes before b.jpg.
    // The exception leaves AddImages, but the list keeps a.jpg, the rejection is still reported
    // and the progress is closed.
    EXPECT_THROW(addSelected({files[2], files[0], files[1]}), std::runtime_error);
    EXPECT_EQ(listed(), (QStringList{"c.jpg", "a.jpg"}));
    EXPECT_EQ(prompts.rejectedExisting, QStringList{files[2]});
    EXPECT_FALSE(prompts.progressOpen);
}

TEST_F(ImageListManagerTest, FolderScanListsOwnImagesBeforeSubFoldersDepthFirst)
{
    pictures({"top/b.jpg", "top/a.gif", "top/sub2/e.bmp", "top/sub1/d.png", "top/sub1/deeper/f.tif",
              "top/sub1/c.psd", "top/notes.txt"});
    QDir().mkpath(path("top/folder.jpg")); // a folder is no picture, whatever its name
    picture("top/folder.jpg/g.jpg");
    EXPECT_EQ(manager.ScanFolder(path("top"), false), (QStringList{path("top/a.gif"), path("top/b.jpg")}));
    // Recursive order lists top's own pictures by name, then each sub-folder by name with its own
    // pictures before its sub-folders, so sub1/c.psd and d.png precede sub1/deeper/f.tif and sub2
    // comes last.
    addFolder(path("top"), true);
    EXPECT_EQ(listed(), (QStringList{"top/a.gif", "top/b.jpg", "top/folder.jpg/g.jpg", "top/sub1/c.psd",
                                     "top/sub1/d.png", "top/sub1/deeper/f.tif", "top/sub2/e.bmp"}));
}

TEST_F(ImageListManagerTest, FolderScanTakesEveryNameOurReadersGoBy)
{
    pictures({"set/a.JPG", "set/b.jpeg", "set/c.jpe", "set/d.tiff", "set/e.webp", "set/f.Tif", "set/g.svg"});
    // Folder scans go by name, unlike chosen files: JPEG bytes under .txt or with no extension are
    // skipped, and the case of an extension does not matter.
    WriteTestFile(path("set/h.txt"), kJpegHead);
    WriteTestFile(path("set/jpeg"), kJpegHead);
    addFolder(path("set"), false);
    EXPECT_EQ(listed(), (QStringList{"set/a.JPG", "set/b.jpeg", "set/c.jpe", "set/d.tiff", "set/e.webp",
                                     "set/f.Tif", "set/g.svg"}));
}

TEST_F(ImageListManagerTest, FolderScanThroughLinksBackUpTheTreeListsEachPictureOnce)
{
    pictures({"root/a.jpg", "root/sub/b.jpg"});
    ASSERT_EQ(::symlink(".", ToNativePath(path("root/self")).constData()), 0);
    ASSERT_EQ(::symlink("..", ToNativePath(path("root/sub/up")).constData()), 0);
    ASSERT_EQ(::symlink(ToNativePath(path("root")).constData(), ToNativePath(path("root/sub/root")).constData()), 0);
    addFolder(path("root"), true);
    EXPECT_EQ(listed(), (QStringList{"root/a.jpg", "root/sub/b.jpg"}));
    // There is no rejection either, so the scan itself avoids going round the links (., .. and an
    // absolute link to root) rather than leaving it to the duplicate check.
    EXPECT_TRUE(prompts.rejectedExisting.isEmpty());
}

TEST_F(ImageListManagerTest, RemovesTheSelectedEntriesOrAll)
{
    model.append({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"});
    QItemSelectionModel selection(&model);
    // The rows are selected out of order, and both still go.
    selection.select(model.index(3), QItemSelectionModel::Select);
    selection.select(model.index(1), QItemSelectionModel::Select);
    manager.RemoveImages(mdRemoveSelected, &model, nullptr);
    EXPECT_EQ(model.count(), 4);
    manager.RemoveImages(mdRemoveSelected, &model, &selection);
    EXPECT_EQ(model.fileNames(), (QStringList{"/p/a.jpg", "/p/c.jpg"}));
    manager.RemoveImages(mdRemoveSelected, &model, &selection); // nothing selected now
    EXPECT_EQ(model.count(), 2);
    manager.RemoveImages(mdRemoveAll, &model, nullptr);
    EXPECT_EQ(model.count(), 0);
}

TEST_F(ImageListManagerTest, WithoutAListNothingHappens)
{
    const QString file = picture("a.jpg");
    manager.AddImages({mdAddSelected, {file}, {}, false}, nullptr);
    manager.RemoveImages(mdRemoveAll, nullptr, nullptr);
    manager.SortImages(smByName, stAscend, nullptr);
    manager.MoveImage(0, 1, nullptr);
    EXPECT_FALSE(manager.ImageExists(file, nullptr));
    // progressKind never being set shows that no dialog opened for any of these calls.
    EXPECT_FALSE(prompts.progressKind.has_value());
}

TEST_F(ImageListManagerTest, ImageExistsIsExact)
{
    model.append({"/p/Photo.jpg"});
    EXPECT_TRUE(manager.ImageExists("/p/Photo.jpg", &model));
    // Neither case nor a ./ segment is folded when matching.
    EXPECT_FALSE(manager.ImageExists("/p/photo.jpg", &model));
    EXPECT_FALSE(manager.ImageExists("/p/./Photo.jpg", &model));
}

// MoveImage's bounds: the entry moves, the rows between shift by one.
struct MoveCase {
    // src and dst are row numbers that may lie outside the four rows; expected is the names joined
    // after the move.
    const char *name;
    int src, dst;
    const char *expected;
};

class MoveImageBounds : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveImageBounds, MovesOnlyWithinTheList)
{
    FakePrompts prompts;
    ImageListManager manager(prompts);
    ImageListModel model;
    model.append({"a", "b", "c", "d"});
    QItemSelectionModel selection(&model);
    if (GetParam().src >= 0 && GetParam().src < 4)
        selection.select(model.index(GetParam().src), QItemSelectionModel::Select);
    manager.MoveImage(GetParam().src, GetParam().dst, &model);
    EXPECT_EQ(model.fileNames().join(QString()), QString::fromLatin1(GetParam().expected));
    if (GetParam().src >= 0 && GetParam().src < 4) {
        ASSERT_EQ(selection.selectedIndexes().size(), 1);
        // Each name is the letter of its starting row, so the one selected row must now hold 'a' +
        // src.
        EXPECT_EQ(model.fileName(selection.selectedIndexes().front().row()), QString(QChar(u'a' + GetParam().src)))
            << "the selection follows the entry";
    }
}

// Forward moves a from row 0 to 2 and shifts b and c up, giving bcad. A destination past the end
// puts the entry last (0 to 9 gives bcda), while a source outside 0..3 or a negative destination
// changes nothing.
INSTANTIATE_TEST_SUITE_P(ImageListManager, MoveImageBounds,
                         testing::Values(MoveCase{"Forward", 0, 2, "bcad"}, MoveCase{"Back", 3, 1, "adbc"},
                                         MoveCase{"OneTowardsTheFront", 2, 1, "acbd"},
                                         MoveCase{"ToTheLastPlace", 1, 3, "acdb"},
                                         MoveCase{"PastTheEndGoesToTheEnd", 0, 9, "bcda"},
                                         MoveCase{"LastPastTheEndStays", 3, 4, "abcd"},
                                         MoveCase{"SamePlace", 2, 2, "abcd"},
                                         MoveCase{"SourceBelowTheList", -1, 2, "abcd"},
                                         MoveCase{"SourcePastTheList", 4, 0, "abcd"},
                                         MoveCase{"NegativeDestination", 2, -1, "abcd"}),
                         [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });
