// Large files that are no picture cost what it takes to read their first bytes: a file of zeros
// named like a photo, and one beyond the size limit, are refused without being read whole. The
// program runs with every allocation above 16 MB turned into a crash, and its peak memory is
// compared with the same program refusing a file of a few bytes.
#include "RefusedSources.h"

#include "imaging/io/ImageIO.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The most a refused large file may add to the program's peak memory.
constexpr qint64 kLargeFileCostKb = 50 * 1024;

// A sparse file: its size costs no disk.
void makeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

BatchProcessResult convert(const QString &out, const QStringList &sources)
{
    return ConvertToPng(out, sources, 16);
}

TEST(NonPictureFile, LargeFilesThatAreNoPictureAreRefusedFromTheirFirstBytes)
{
    QTemporaryDir dir;
    const QString small = dir.path() + QStringLiteral("/note.jpg");
    WriteTestFile(small, "no picture");
    const BatchProcessResult baseline = convert(dir.path() + QStringLiteral("/out-small"), {small});
    ASSERT_TRUE(baseline.finished);
    ASSERT_FALSE(baseline.crashed) << baseline.err.toStdString();
    ASSERT_GT(baseline.peakResidentKb, 0);

    QStringList zeros;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        zeros << dir.path() + u'/' + QLatin1String(name);
        makeSparseFile(zeros.last(), kMaxSourceFileSize - 1);
    }
    const QString overLimit = dir.path() + QStringLiteral("/over.jpg");
    makeSparseFile(overLimit, kMaxSourceFileSize + 1024 * 1024);

    const struct {
        const char *what;
        QStringList sources;
    } cases[] = {
        {"one file of zeros", {zeros.first()}},
        {"four of them in one job", zeros},
        {"a file over the size limit", {overLimit}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = dir.path() + QStringLiteral("/out");
        const BatchProcessResult run = convert(out, c.sources);
        ExpectRefusedAndJobGoesOn(run, c.sources, out, {});
        EXPECT_LT(run.peakResidentKb - baseline.peakResidentKb, kLargeFileCostKb)
            << run.peakResidentKb << " kB against " << baseline.peakResidentKb << " kB refusing a small file";
    }
}

} // namespace
