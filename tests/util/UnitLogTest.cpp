/*
 * Tests TLog, which keeps a list of TLogInfo entries addressed by index and appends them as CRLF
 * text to the file set by Init. The fixture points the file at a folder that does not exist yet,
 * so Init has to create it, and entry builds a fully stamped entry. Writes depend on the log being
 * open, on the entry index existing, and on the file being writable and unlocked.
 */
#include "util/UnitLog.h"

#include "support/TestFiles.h"
#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class UnitLogTest : public ::testing::Test {
protected:
    QString file() const { return dir_.path() + QStringLiteral("/logs/velmoz.log"); }

    // An entry of 12 December 2026, 15:47:10, with the given lines.
    static std::unique_ptr<TLogInfo> entry(TInfoType type, QStringList lines)
    {
        auto info = std::make_unique<TLogInfo>();
        info->time = DateTimeFromQDateTime(QDateTime(QDate(2026, 12, 12), QTime(15, 47, 10)));
        info->infoType = type;
        info->info = std::move(lines);
        return info;
    }

    QTemporaryDir dir_;
};

TEST_F(UnitLogTest, AClosedLogWritesNothing)
{
    TLog log;
    // Init is never called here. After SetOpen(false) the index form fails while the entry form
    // still reports success, and the empty folder shows that nothing was written.
    const int idx = log.AppendLog(entry(itError, {QStringLiteral("x")}));
    log.SetOpen(false);
    EXPECT_FALSE(log.WriteLog(idx, false));
    EXPECT_TRUE(log.WriteLog(*log.GetLogInfo(idx), false));
    EXPECT_FALSE(log.ReadAllLogs().has_value());
    EXPECT_TRUE(FolderEntries(dir_.path()).isEmpty());
}

TEST_F(UnitLogTest, WritesEntriesInItsTextFormat)
{
    TLog log;
    ASSERT_TRUE(log.Init(file()));
    EXPECT_TRUE(RegularFileExists(file()));
    const int idx = log.AppendLog(entry(itWarning, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    ASSERT_TRUE(log.WriteLog(idx, false));
    ASSERT_TRUE(log.WriteLog(*entry(itStatistics, {}), false));
    EXPECT_EQ(ReadTestFile(file()),
              QByteArray("\r\n"
                         "Type: Warning\r\n"
                         "Time: 2026/12/12/15/47/10\r\n"
                         "Info: one\r\n"
                         "      two\r\n"
                         "      three\r\n"
                         "Type: Statistics\r\n"
                         "Time: 2026/12/12/15/47/10\r\n"
                         "\r\n"));
    const auto lines = log.ReadAllLogs();
    ASSERT_TRUE(lines.has_value());
    // Nine lines: the leading blank line, five for the first entry, two for the second and the
    // trailing blank line; the final CRLF adds no empty line after it. Counting from zero, index 3
    // is the first Info line.
    EXPECT_EQ(lines->size(), 9);
    EXPECT_EQ(lines->at(3), QStringLiteral("Info: one"));
    // ReadLog returns only the five lines of that entry, and an index with no entry gives an empty
    // list.
    EXPECT_EQ(log.ReadLog(idx).size(), 5);
    EXPECT_TRUE(log.ReadLog(7).isEmpty());
}

TEST_F(UnitLogTest, DoesNotWriteAFileItMayNotOverwrite)
{
    TLog log;
    ASSERT_TRUE(log.Init(file()));
    const int idx = log.AppendLog(entry(itInformation, {QStringLiteral("x")}));
    EXPECT_FALSE(log.WriteLog(idx + 1, false)) << "no such entry";

    ASSERT_EQ(::chmod(ToNativePath(file()).constData(), 0444), 0);
    EXPECT_FALSE(log.WriteLog(idx, false));
    EXPECT_TRUE(log.WriteLog(*log.GetLogInfo(idx), false));
    ASSERT_EQ(::chmod(ToNativePath(file()).constData(), 0644), 0);

    const int holder = OpenPath(file(), O_RDWR);
    ASSERT_GE(holder, 0);
    // An exclusive flock taken through a second descriptor counts as another holder, so the write
    // is refused.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(log.WriteLog(idx, false));
    ::close(holder);

    // Every refused write left the file as Init created it, empty.
    EXPECT_TRUE(ReadTestFile(file()).isEmpty());
}

TEST_F(UnitLogTest, AppendLogStampsANewInformationEntry)
{
    TLog log;
    const double before = DateTimeNow();
    const int first = log.AppendLog();
    const int second = log.AppendLog();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    const TLogInfo *info = log.GetLogInfo(first);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->infoType, itInformation);
    EXPECT_TRUE(info->info.isEmpty());
    EXPECT_GE(info->time, before);
    log.Clear();
    EXPECT_EQ(log.GetLogInfo(0), nullptr);
}

TEST_F(UnitLogTest, InitFailsWhereNoFileCanBeCreated)
{
    TLog log;
    EXPECT_FALSE(log.Init(QStringLiteral("/proc/self/velmoz/x.log")));
}

} // namespace
