/*
 * Checks that FolderIsWritable answers true only for an existing folder the process may write
 * into, and that asking leaves no trace: no new entry and no changed modification time. The test
 * builds a writable folder, a read-only folder and a plain file inside a temporary folder, then
 * backdates both folders. It runs a table of cases through the function. It then compares each
 * folder's timestamps from just before and just after one more call.
 */
#include "util/UnitUtility.h"

#include "support/FileTimes.h"
#include "support/TestFiles.h"
#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failing stat marks the test as failed without aborting it; st then stays zeroed, so the
// comparisons that follow still run.
timespec modificationTime(const QString &path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(ToNativePath(path).constData(), &st), 0);
    return st.st_mtim;
}

TEST(FolderIsWritable, AnswersWithoutWritingIntoTheFolder)
{
    QTemporaryDir dir;
    const QString writable = dir.path() + QStringLiteral("/writable");
    const QString readOnly = dir.path() + QStringLiteral("/read-only");
    const QString file = dir.path() + QStringLiteral("/file");
    ASSERT_TRUE(MakeDirectory(writable));
    ASSERT_TRUE(MakeDirectory(readOnly));
    ASSERT_EQ(::chmod(ToNativePath(readOnly).constData(), 0555), 0);
    WriteTestFile(file, "x");
    // Moving both folders a day into the past means any entry the probe created and removed would
    // push the modification time visibly away from the old value, even on file systems with coarse
    // timestamps.
    for (const QString &folder : {writable, readOnly})
        ASSERT_TRUE(SetTimesSecondsAgo(folder, 86400));

    const struct {
        const char *name;
        QString folder;
        bool expected;
    } cases[] = {
        {"writable folder", writable, true},
        {"writable folder with a trailing separator", writable + u'/', true},
        {"folder without write permission", readOnly, false},
        {"missing folder", dir.path() + QStringLiteral("/missing"), false},
        {"a file", file, false},
        {"empty path", QString(), false},
        {"not UTF-8 and missing", dir.path() + u'/' + FromNativePath(QByteArray("\xff")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Root may write there anyway, so for root the honest answer is true.
        if (c.folder == readOnly && ::geteuid() == 0)
            continue;
        EXPECT_EQ(FolderIsWritable(c.folder), c.expected);
    }

    for (const QString &folder : {writable, readOnly}) {
        SCOPED_TRACE(folder.toStdString());
        const timespec before = modificationTime(folder);
        (void)FolderIsWritable(folder);
        const timespec after = modificationTime(folder);
        EXPECT_EQ(after.tv_sec, before.tv_sec);
        EXPECT_EQ(after.tv_nsec, before.tv_nsec);
        EXPECT_TRUE(FolderEntries(folder).isEmpty());
    }
    ::chmod(ToNativePath(readOnly).constData(), 0755);
}

} // namespace
