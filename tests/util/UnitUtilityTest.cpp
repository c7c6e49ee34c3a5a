/*
 * Tests the path, text and file helpers of UnitUtility, giving each test its own temporary folder
 * and using real permissions, locks, symlinks and /proc to provoke each outcome. Pure string
 * helpers are driven by tables of input and expected output. File helpers are checked both for
 * their answer and for what they leave on disk. A final group passes a name longer than a Linux
 * file system allows to each helper and expects ordinary answers.
 */
#include "util/UnitUtility.h"

#include "support/TestFiles.h"
#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TextCase {
    const char *input;
    const char *expected;
};

// Gives each test its own temporary folder; path joins a relative name to it with '/'.
class TempFolder : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return dir_.path() + u'/' + relative; }
    QString root() const { return dir_.path(); }
    QTemporaryDir dir_;
};

TEST(Separators, AddAndRemoveAcceptBothSlashes)
{
    // Either slash counts as an existing separator, an empty path stays empty, and a missing
    // separator is added as '/'.
    const TextCase added[] = {{"", ""}, {"C:\\x/", "C:\\x/"}, {"/x", "/x/"}, {"C:\\x\\", "C:\\x\\"}};
    for (const TextCase &c : added) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(AddTrailingSeparator(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
    // Any run of both kinds is stripped, so a path made only of separators becomes empty.
    const TextCase removed[] = {{"C:\\x\\\\/", "C:\\x"}, {"/\\//", ""}, {"/tmp/out", "/tmp/out"}, {"", ""}};
    for (const TextCase &c : removed) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(RemoveTrailingSeparators(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(ExtractFileTitle, TakesTheNameBeforeTheLastDot)
{
    // The title is the text between the last dot and the separator of either kind before it; with
    // no dot, or a dot at the start of the name, it is empty. The dot is searched for in the whole
    // path, so a dot in a folder name gives the start of that folder's name, as in my.
    const TextCase cases[] = {
        {"photo", ""},
        {".hidden", ""},
        {"a/b.c\\d.e.f", "d.e"},
        {"C:\\pics\\holiday.2011.jpg", "holiday.2011"},
        {"C:\\my.pics\\photo", "my"},
        {"/home/u/Bilder/Größe.png", "Größe"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ExtractFileTitle(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(ExtractKey, SplitsAtTheFirstEqualsSign)
{
    // Only the first '=' splits the line, neither side is trimmed, and a line without '=' is all
    // name.
    const struct {
        const char *line, *name, *value;
    } cases[] = {
        {"AppName=X=Y", "AppName", "X=Y"},
        {"Key", "Key", ""},
        {"Key=", "Key", ""},
        {"", "", ""},
        {"AppName =v", "AppName ", "v"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExtractKeyName(QString::fromUtf8(c.line)), QString::fromUtf8(c.name));
        EXPECT_EQ(ExtractKeyValue(QString::fromUtf8(c.line)), QString::fromUtf8(c.value));
    }
}

TEST(IsStringInList, ComparesExactly)
{
    const QStringList list{QStringLiteral("/out/a.jpg"), QStringLiteral("/out/B.jpg")};
    EXPECT_TRUE(IsStringInList(QStringLiteral("/out/B.jpg"), list));
    EXPECT_FALSE(IsStringInList(QStringLiteral("/out/b.jpg"), list));
    EXPECT_FALSE(IsStringInList(QStringLiteral("x"), {}));
}

using GetUniqueFileNameTest = TempFolder;

TEST_F(GetUniqueFileNameTest, NumbersFromTheStartIndexWithThreeDigitPadding)
{
    const QString folder = AddTrailingSeparator(root());
    const struct {
        int start;
        const char *expected;
    } cases[] = {{1, "Trip_001"}, {9, "Trip_009"}, {10, "Trip_010"}, {99, "Trip_099"}, {100, "Trip_100"}, {1000, "Trip_1000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(GetUniqueFileName(folder, QStringLiteral(".jpg"), QStringLiteral("Trip"), c.start, {}),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(GetUniqueFileNameTest, SkipsReservedNamesAndEveryEntryOnDisk)
{
    const QString folder = AddTrailingSeparator(root());
    const QString ext = QStringLiteral(".jpg");
    // Reserved names are full paths that include the extension, which is why the folder is put in
    // front of them.
    EXPECT_EQ(GetUniqueFileName(folder, ext, QStringLiteral("x"), 1, {folder + QStringLiteral("x_001.jpg")}),
              QStringLiteral("x_002"));
    // Reserved names are compared exactly: another letter case is still free.
    EXPECT_EQ(GetUniqueFileName(folder, ext, QStringLiteral("x"), 1, {folder + QStringLiteral("X_001.jpg")}),
              QStringLiteral("x_001"));

    WriteTestFile(path(QStringLiteral("y_001.jpg")), "data");
    ASSERT_EQ(::symlink("/nonexistent/target", ToNativePath(path(QStringLiteral("y_002.jpg"))).constData()), 0);
    ASSERT_TRUE(MakeDirectory(path(QStringLiteral("y_003.jpg"))));
    // A dangling symlink and a folder block their names just as a file does, so numbering reaches
    // 004.
    EXPECT_EQ(GetUniqueFileName(folder, ext, QStringLiteral("y"), 1, {}), QStringLiteral("y_004"));
}

using CheckFolderAccessTest = TempFolder;

TEST_F(CheckFolderAccessTest, ReportsEachOfItsFourCodes)
{
    WriteTestFile(path(QStringLiteral("plain-file")), "x");
    const struct {
        QString folder;
        TFolderAccess expected;
    } cases[] = {
        {QString(), faEmptyPath},
        {QStringLiteral(" \t\r\n "), faEmptyPath},
        {root(), faWritable},
        {QStringLiteral("  ") + root() + QStringLiteral(" \t"), faWritable},
        {path(QStringLiteral("missing")), faNotFound},
        {path(QStringLiteral("plain-file")), faNotFound},
        // /proc refuses new files even to root, so the denied case is real wherever tests run.
        {QStringLiteral("/proc/self"), faAccessDenied},
    };
    // Surrounding whitespace is trimmed before the check, a path of only whitespace counts as
    // empty, and a plain file reads as not found.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(CheckFolderAccess(c.folder), c.expected);
    }
    EXPECT_EQ(FolderEntries(root()), QStringList{QStringLiteral("plain-file")}) << "the probe file must not remain";
}

TEST_F(CheckFolderAccessTest, LeavesAnExistingProbeNameUntouched)
{
    // A file is placed under this name beforehand. The check must still answer writable and leave
    // both that file's content and the folder's entries as they were.
    WriteTestFile(path(QStringLiteral("0.a@m0")), "keep me");
    EXPECT_EQ(CheckFolderAccess(root()), faWritable);
    EXPECT_EQ(ReadTestFile(path(QStringLiteral("0.a@m0"))), QByteArray("keep me"));
    EXPECT_EQ(FolderEntries(root()), QStringList{QStringLiteral("0.a@m0")});
}

TEST_F(CheckFolderAccessTest, WorksOnFolderNamesThatAreNotUtf8)
{
    // FromNativePath turns the invalid bytes into escape characters, so the check has to map them
    // back to the same bytes to find the folder.
    const QString folder = root() + u'/' + FromNativePath(QByteArray("caf\xe9 \xff"));
    ASSERT_TRUE(MakeDirectory(folder));
    EXPECT_EQ(CheckFolderAccess(folder), faWritable);
    EXPECT_TRUE(FolderEntries(folder).isEmpty());
}

using ForceFoldersTest = TempFolder;

TEST_F(ForceFoldersTest, CreatesEveryLevel)
{
    QString error;
    EXPECT_TRUE(ForceFolders(path(QStringLiteral("a/b/c/")), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(DirectoryExists(path(QStringLiteral("a"))));
    EXPECT_TRUE(DirectoryExists(path(QStringLiteral("a/b"))));
    EXPECT_TRUE(DirectoryExists(path(QStringLiteral("a/b/c"))));
    // Doubled separators and an existing path do no harm.
    EXPECT_TRUE(ForceFolders(path(QStringLiteral("a//b/c"))));
}

TEST_F(ForceFoldersTest, APathWithoutSeparatorsOnlyReportsWhetherItExists)
{
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root()));
    // Without a separator nothing is created: the call only reports whether the entry exists, as
    // the check after it confirms.
    EXPECT_FALSE(ForceFolders(QStringLiteral("abc")));
    EXPECT_FALSE(PathEntryExists(QStringLiteral("abc")));
    ASSERT_TRUE(MakeDirectory(QStringLiteral("abc")));
    EXPECT_TRUE(ForceFolders(QStringLiteral("abc")));
    // Relative paths with levels are created below the working folder.
    EXPECT_TRUE(ForceFolders(QStringLiteral("abc/d/e")));
    EXPECT_TRUE(DirectoryExists(path(QStringLiteral("abc/d/e"))));
    QDir::setCurrent(cwd);
}

TEST_F(ForceFoldersTest, ABackslashIsPartOfAFolderName)
{
    // Only '/' separates levels, so one folder named x\y is made with z inside it.
    EXPECT_TRUE(ForceFolders(path(QStringLiteral("x\\y/z"))));
    EXPECT_EQ(FolderEntries(root()), QStringList{QStringLiteral("x\\y")});
}

TEST_F(ForceFoldersTest, ReportsALevelThatCannotBeCreated)
{
    WriteTestFile(path(QStringLiteral("file")), "x");
    // The first path needs a folder under a regular file, and /proc accepts no new folders.
    const QString blocked[] = {path(QStringLiteral("file/sub")), QStringLiteral("/proc/self/velmoz-test")};
    for (const QString &p : blocked) {
        SCOPED_TRACE(p.toStdString());
        QString error;
        EXPECT_FALSE(ForceFolders(p, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

using CreateEmptyFileTest = TempFolder;

TEST_F(CreateEmptyFileTest, CreatesFoldersAndEmptiesAnExistingFile)
{
    const QString nested = path(QStringLiteral("logs/2026/run.log"));
    EXPECT_TRUE(CreateEmptyFile(nested));
    EXPECT_TRUE(RegularFileExists(nested));
    WriteTestFile(nested, "old content");
    // An existing file is truncated rather than refused.
    EXPECT_TRUE(CreateEmptyFile(nested));
    EXPECT_TRUE(ReadTestFile(nested).isEmpty());
    EXPECT_FALSE(CreateEmptyFile(QStringLiteral("/proc/self/velmoz-test/x.log")));
}

using CanOverwriteFileTest = TempFolder;

TEST_F(CanOverwriteFileTest, OnlyAWritableUnlockedRegularFile)
{
    const QString file = path(QStringLiteral("out.jpg"));
    // A missing file, an empty path and a folder all answer false; only an existing, writable
    // regular file answers true.
    EXPECT_FALSE(CanOverwriteFile(file));
    EXPECT_FALSE(CanOverwriteFile(QString()));
    EXPECT_FALSE(CanOverwriteFile(root()));
    WriteTestFile(file, "x");
    EXPECT_TRUE(CanOverwriteFile(file));

    ASSERT_EQ(::chmod(ToNativePath(file).constData(), 0444), 0);
    EXPECT_FALSE(CanOverwriteFile(file)) << "read-only";
    ASSERT_EQ(::chmod(ToNativePath(file).constData(), 0644), 0);
    EXPECT_TRUE(CanOverwriteFile(file));
}

TEST_F(CanOverwriteFileTest, AFileLockedByAnotherHolderIsNotOverwritten)
{
    const QString file = path(QStringLiteral("locked.jpg"));
    WriteTestFile(file, "x");
    for (const bool useFlock : {true, false}) {
        SCOPED_TRACE(useFlock ? "flock" : "fcntl");
        const int holder = OpenPath(file, O_RDWR);
        ASSERT_GE(holder, 0);
        if (useFlock) {
            // flock locks belong to the open file description, so the helper's own open finds the
            // lock held.
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        } else {
            struct flock lock = {};
            // Leaving l_start and l_len at zero locks the whole file, from its start to beyond its
            // end.
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // An open-file-description lock, unlike a classic POSIX record lock, conflicts with
            // other opens in the same process, so the helper sees it as held by another holder.
            ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
        }
        EXPECT_FALSE(CanOverwriteFile(file));
        ::close(holder);
        EXPECT_TRUE(CanOverwriteFile(file));
    }
}

TEST(ShortenText, CutsByUtf8BytesWithoutSplittingACharacter)
{
    const QString ascii(200, u'a');
    // Keeping the start leaves 122 bytes before the three dots, and keeping the end leaves 125
    // bytes after them.
    EXPECT_EQ(ShortenText(ascii, 128, kShortenKeepStart), QString(122, u'a') + QStringLiteral("..."));
    EXPECT_EQ(ShortenText(ascii, 128, kShortenKeepEnd), QStringLiteral("...") + QString(125, u'a'));
    EXPECT_EQ(ShortenText(QString(128, u'b'), 128, kShortenKeepStart), QString(128, u'b'));
    // A limit too small for the ellipsis returns the text unchanged.
    EXPECT_EQ(ShortenText(ascii, 2, kShortenKeepStart), ascii);

    // 100 euro signs are 300 bytes: 122 bytes would split the 41st sign, so 40 are kept.
    const QString euros(100, QChar(0x20AC));
    EXPECT_EQ(ShortenText(euros, 128, kShortenKeepStart), QString(40, QChar(0x20AC)) + QStringLiteral("..."));
    // Keeping the end allows 125 bytes, which hold 41 three-byte signs (123 bytes) but not 42.
    EXPECT_EQ(ShortenText(euros, 128, kShortenKeepEnd), QStringLiteral("...") + QString(41, QChar(0x20AC)));
    // 42 signs take 126 bytes, which is within 128, so nothing is cut.
    EXPECT_EQ(ShortenText(QString(42, QChar(0x20AC)), 128, kShortenKeepStart), QString(42, QChar(0x20AC)));
}

TEST(GetAppFolder, IsTheExecutablesFolderWithASeparator)
{
    EXPECT_EQ(GetAppFolder(), QCoreApplication::applicationDirPath() + u'/');
}

TEST(GetSpecialFolder, MapsToTheUsersFoldersAndCreatesThem)
{
    // The test main points HOME and XDG_CONFIG_HOME at a fresh temporary folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString pictures = qEnvironmentVariable("HOME") + QStringLiteral("/Pictures");
    EXPECT_EQ(GetSpecialFolder(kCsidlAppData), config + u'/');
    EXPECT_TRUE(DirectoryExists(config));
    EXPECT_EQ(GetSpecialFolder(kCsidlMyPictures), pictures + u'/');
    EXPECT_TRUE(DirectoryExists(pictures));
    // An id with no mapping gives an empty string.
    EXPECT_EQ(GetSpecialFolder(5), QString());
}

using GetFileModifiedTimeTest = TempFolder;

TEST_F(GetFileModifiedTimeTest, GivesTheLocalLastWriteTimeInDays)
{
    EXPECT_EQ(GetFileModifiedTime(path(QStringLiteral("missing"))), 0);
    const QString file = path(QStringLiteral("f.jpg"));
    WriteTestFile(file, "x");
    // 1 March 2024 is day 45352 of the day count; 12:30:15.250 is 45015250 ms into the day.
    const QDateTime when(QDate(2024, 3, 1), QTime(12, 30, 15, 250));
    const qint64 ms = when.toMSecsSinceEpoch();
    // Access time and modification time are both set to the same instant, split into seconds and
    // nanoseconds.
    const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ToNativePath(file).constData(), times, 0), 0);
    // 12:30:15.250 is 43200000 + 1800000 + 15250 = 45015250 ms; divided by the 86400000 ms of a
    // day, it gives the fraction added to the day number.
    EXPECT_NEAR(GetFileModifiedTime(file), 45352 + 45015250.0 / 86400000.0, 1e-9);
    // DateTimeNow counts in days, so the tolerance of 1.0 is one day.
    EXPECT_NEAR(GetFileModifiedTime(root()), DateTimeNow(), 1.0) << "folders have a time too";
}

} // namespace

namespace {

using OverlongNamesTest = TempFolder;

// A name component longer than the 255 bytes a Linux file system allows is answered, not thrown.
TEST_F(OverlongNamesTest, AreAnsweredLikeAnyOtherMissingOrUncreatableName)
{
    // 300 one-byte characters exceed the 255-byte limit on a single name component.
    const QString longName(300, u'n');
    const QString longPath = path(longName);
    EXPECT_EQ(CheckFolderAccess(longPath), faNotFound);
    QString error;
    EXPECT_FALSE(ForceFolders(longPath + QStringLiteral("/sub"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CreateEmptyFile(longPath));
    EXPECT_FALSE(CanOverwriteFile(longPath));
    EXPECT_EQ(GetFileModifiedTime(longPath), 0);
    // Each name it tries is looked up as missing, so the first number is taken as free.
    EXPECT_EQ(GetUniqueFileName(AddTrailingSeparator(root()), QStringLiteral(".jpg"), longName, 1, {}), longName + QStringLiteral("_001"));
    EXPECT_EQ(ExtractFileTitle(longPath + QStringLiteral(".jpg")), longName);
    // None of the calls left anything behind.
    EXPECT_TRUE(FolderEntries(root()).isEmpty());
}

} // namespace
