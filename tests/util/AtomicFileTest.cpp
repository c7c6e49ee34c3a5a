#include "util/AtomicFile.h"

#include "support/TestFiles.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.path() + u'/' + name; }
    QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, CommitMakesTheFileAppearWhole)
{
    const QString target = path(QStringLiteral("out.bin"));
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("hello ", 6));
    EXPECT_FALSE(PathEntryExists(target)) << "nothing is visible before the commit";
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList());
    ASSERT_TRUE(file.write("world", 5));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadTestFile(target), QByteArray("hello world"));
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("out.bin")});

    struct stat st;
    ASSERT_EQ(::stat(target.toUtf8().constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "ordinary permissions, not those of a temporary file";
}

TEST_F(AtomicFileTest, AnAbandonedWriteLeavesTheOldFileAndNoTrace)
{
    const QString target = path(QStringLiteral("photo.jpg"));
    WriteTestFile(target, "original");
    for (const bool explicitDiscard : {true, false}) {
        SCOPED_TRACE(explicitDiscard ? "discard" : "destructor");
        {
            AtomicFile file(target);
            ASSERT_TRUE(file.open());
            ASSERT_TRUE(file.write("partial", 7));
            if (explicitDiscard)
                file.discard();
        }
        EXPECT_EQ(ReadTestFile(target), QByteArray("original"));
        EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("photo.jpg")});
    }
}

TEST_F(AtomicFileTest, CommitReplacesAnExistingFile)
{
    const QString target = path(QStringLiteral("photo.jpg"));
    WriteTestFile(target, "original");
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadTestFile(target), QByteArray("new"));
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("photo.jpg")});
}

TEST_F(AtomicFileTest, AFolderThatCannotHoldTheFileIsCannotCreate)
{
    const QString targets[] = {path(QStringLiteral("missing/out.jpg")), QStringLiteral("/proc/self/out.jpg")};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        AtomicFile file(target);
        EXPECT_FALSE(file.open());
        EXPECT_EQ(file.error(), AtomicFile::Error::CannotCreate);
        EXPECT_FALSE(file.errorText().isEmpty());
    }
}

TEST_F(AtomicFileTest, AFailedWriteIsReportedAndLeavesNothing)
{
    // The destination folder is deleted while the file is written (the data lives in an
    // unnamed file, so the folder is still empty): the commit fails and leaves nothing.
    const QString folder = path(QStringLiteral("gone"));
    ASSERT_TRUE(MakeDirectory(folder));
    AtomicFile file(folder + QStringLiteral("/out.jpg"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("x", 1));
    ASSERT_EQ(::rmdir(folder.toUtf8().constData()), 0) << "an unnamed file keeps the folder empty";
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), AtomicFile::Error::WriteFailed);
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList());
}

} // namespace
