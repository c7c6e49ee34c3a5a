// A job killed while writing (SIGKILL, a crash, a power cut) leaves its hidden temporary file
// behind where the file system cannot make unnamed ones; the next job that writes into that
// folder removes it, and nothing that may still be in use or is not ours.
#include "BatchProcess.h"

#include "support/FileTimes.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/AtomicFile.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(StaleTemporaries, TheNextJobIntoTheFolderRemovesThoseOfAKilledJob)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/x.png");
    ASSERT_TRUE(SaveTestPicture(source, QSize(48, 32)).ok());
    const QString out = dir.path() + QStringLiteral("/out");
    ASSERT_TRUE(ForceFolders(out));

    const struct {
        const char *name;
        long age;
        bool removed;
    } planted[] = {
        {".velmoz-2k9x0f1q7bd3s.tmp", AtomicFile::kStaleTemporaryAge + 60, true},
        {".velmoz-5c.tmp", 7 * 24 * 3600, true},
        {".velmoz-1a2b3d.tmp", 0, false},                                     // a job writing now
        {".velmoz-notes.tmp.txt", AtomicFile::kStaleTemporaryAge + 60, false}, // not our name
    };
    QStringList expected{QStringLiteral("x.jpg")};
    for (const auto &p : planted) {
        const QString entry = out + u'/' + QLatin1String(p.name);
        WriteTestFile(entry, QByteArray(4096, 'x'));
        ASSERT_TRUE(SetTimesSecondsAgo(entry, p.age));
        if (!p.removed)
            expected << QLatin1String(p.name);
    }
    expected.sort();

    const BatchProcessResult r = RunBatchProcess({QStringLiteral("-q"), QStringLiteral("-o"), out, source});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(FolderEntries(out).join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_TRUE(ReadWithImageMagick(out + QStringLiteral("/x.jpg")).ok);
}

} // namespace
