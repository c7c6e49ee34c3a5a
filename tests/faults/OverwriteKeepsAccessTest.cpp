// An output that replaces a file of the same name keeps that file's permissions, and its owner
// and group where we may set them: overwriting a private picture must not make it readable by
// everyone.
#include "BatchProcess.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(OverwriteKeepsAccess, AnOverwrittenOutputKeepsModeOwnerAndGroup)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/x.png");
    ASSERT_TRUE(SaveTestPicture(source, QSize(48, 32)).ok());
    const QString out = dir.path() + QStringLiteral("/out");
    ASSERT_TRUE(ForceFolders(out));
    const QString output = out + QStringLiteral("/x.jpg");

    // Only root can hand the old file to another user; anyone else checks its own.
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 4321 : ::geteuid();
    const gid_t group = root ? 8765 : ::getegid();
    for (const mode_t mode : {0600, 0640}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        WriteTestFile(output, "last year's picture");
        ASSERT_EQ(::chmod(output.toUtf8().constData(), mode), 0);
        ASSERT_EQ(::chown(output.toUtf8().constData(), owner, group), 0);

        const BatchProcessResult r = RunBatchProcess({QStringLiteral("-q"), QStringLiteral("-o"), out,
                                                      QStringLiteral("--on-conflict"), QStringLiteral("overwrite"), source});
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(FolderEntries(out), QStringList{QStringLiteral("x.jpg")});
        const IndependentImage written = ReadWithImageMagick(output);
        EXPECT_TRUE(written.ok) << "replaced by the new picture";
        EXPECT_EQ(QSize(written.width, written.height), QSize(48, 32));

        struct stat status {};
        ASSERT_EQ(::stat(output.toUtf8().constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(status.st_uid, owner);
        EXPECT_EQ(status.st_gid, group);
    }
}

} // namespace
