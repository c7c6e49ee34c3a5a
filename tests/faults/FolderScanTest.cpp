// Folder sources whose links loop back up the tree or lead to a folder that is also reached
// directly: every picture is converted once, and SIGTERM or Ctrl+C stops the program whatever it
// is doing, the scan of the sources included.
#include "BatchProcess.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/FolderScan.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Link = std::pair<const char *, const char *>; // where, and what it leads to

class FolderScanTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return dir_.path() + u'/' + relative; }
    QString tree() const { return path(QStringLiteral("tree")); }
    QString out() const { return path(QStringLiteral("out")); }

    // tree/a.png, tree/sub/b.png and tree/sub/deep/c.png, with the given links inside the tree.
    void makeTree(const std::vector<Link> &links)
    {
        ASSERT_TRUE(ForceFolders(tree() + QStringLiteral("/sub/deep")));
        for (const char *name : {"a.png", "sub/b.png", "sub/deep/c.png"})
            picture(tree() + u'/' + QLatin1String(name), QSize(24, 16));
        for (const auto &[where, target] : links)
            ASSERT_EQ(::symlink(target, (tree() + u'/' + QLatin1String(where)).toUtf8().constData()), 0) << where;
    }
    void picture(const QString &file, QSize size)
    {
        WorkImage image;
        image.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_RGB32);
        IOContext context;
        ASSERT_TRUE(SaveImageFile(file, image, context).ok()) << file.toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(FolderScanTest, EveryPictureOfALoopingTreeIsConvertedOnce)
{
    const struct {
        const char *label;
        std::vector<Link> links;
        QStringList moreSources;
    } cases[] = {
        {"one loop", {{"sub/up", ".."}}, {}},
        {"two loops", {{"sub/up", ".."}, {"sub/deep/top", "../.."}}, {}},
        {"three loops", {{"sub/up", ".."}, {"sub/deep/top", "../.."}, {"sub/here", "."}}, {}},
        // Reached through the link first, so the folder itself is not listed again.
        {"a link to a folder that is also reached directly", {{"alias", "sub"}}, {}},
        {"a folder given again inside another", {}, {QStringLiteral("sub")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QDir(tree()).removeRecursively();
        QDir(out()).removeRecursively();
        makeTree(c.links);
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-o"), out(), QStringLiteral("--recursive"), tree()};
        for (const QString &source : c.moreSources)
            arguments << tree() + u'/' + source;
        const BatchProcessResult r = RunBatchProcess(arguments, 60);
        EXPECT_TRUE(r.finished) << "the scan never ended";
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(FolderEntries(out()).join(u' ').toStdString(), "a.jpg b.jpg c.jpg");
    }
}

TEST_F(FolderScanTest, SigtermStopsAJobOnALoopingTreeAsCancelled)
{
    makeTree({{"sub/up", ".."}, {"sub/deep/top", "../.."}});
    // A large picture to keep the job busy once the sources are known, and a taken output name
    // whose report says they are.
    picture(tree() + QStringLiteral("/sub/large.jpg"), QSize(3000, 2000));
    ASSERT_TRUE(ForceFolders(out()));
    WriteTestFile(out() + QStringLiteral("/a.jpg"), "taken");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("hard_rss_limit_mb=2048"));
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(VELMOZ_BATCH), {QStringLiteral("-o"), out(), QStringLiteral("--recursive"),
                                                 QStringLiteral("--on-conflict"), QStringLiteral("rename"),
                                                 QStringLiteral("--percent"), QStringLiteral("200"), tree()});
    ASSERT_TRUE(process.waitForStarted());
    const bool sourcesKnown = process.waitForReadyRead(30000);
    process.terminate();
    const bool ended = process.waitForFinished(30000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(sourcesKnown) << "the scan of the sources never ended";
    ASSERT_TRUE(ended) << "SIGTERM did not stop the program";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3) << process.readAllStandardError().toStdString();
    for (const QString &name : FolderEntries(out()))
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString() << " left behind";
}

// The window's image list runs the same scan with its own Cancel.
TEST_F(FolderScanTest, CancelStopsTheScanAtOnce)
{
    makeTree({{"sub/up", ".."}, {"sub/deep/top", "../.."}});
    for (int i = 0; i < 40; ++i)
        WriteTestFile(tree() + QStringLiteral("/sub/%1.jpg").arg(i), "listed by name only");
    for (const int cancelAt : {1, 2, 10, 30}) {
        SCOPED_TRACE(cancelAt);
        int asked = 0;
        FolderScan scan(IsSupportedImageFile, [&] { return ++asked >= cancelAt; });
        QStringList files;
        EXPECT_FALSE(scan.scan(tree(), true, files));
        EXPECT_EQ(asked, cancelAt) << "nothing more is done once Cancel is seen";
        EXPECT_LT(files.size(), 43);
        if (cancelAt == 1) {
            EXPECT_EQ(files, QStringList()) << "a scan cancelled before it began finds nothing";
        }
    }
}

} // namespace
