/*
 * Writes, reads and lists files for tests through the project's path and file helpers, and finds
 * the shared corpus. A failed file operation is reported through gtest, so the calling test fails
 * instead of going on with a bad file.
 */
#include "support/TestFiles.h"

#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

void WriteTestFile(const QString &path, const QByteArray &content)
{
    // O_TRUNC lets an existing file be rewritten from empty. A failed open or a short write stops
    // this function through ASSERT and fails the calling test.
    const int fd = OpenPath(path, O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0) << "cannot create " << path.toStdString();
    ASSERT_TRUE(WriteAll(fd, content.constData(), std::size_t(content.size())));
    ::close(fd);
}

QByteArray ReadTestFile(const QString &path)
{
    QByteArray content;
    // The 1 << 30 byte cap bounds the read. A failed read is only recorded, so the test goes on
    // with empty content, as FileReadTest checks.
    EXPECT_TRUE(ReadWholeFile(path, content, 1 << 30)) << "cannot read " << path.toStdString();
    return content;
}

QStringList FolderEntries(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(ToNativePath(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << FromNativePath(name);
    }
    ::closedir(dir);
    // readdir returns entries in no fixed order, so sorting makes the list comparable with
    // expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

QString CorpusPath(const QString &relative)
{
    // The VELMOZ_CORPUS environment variable, when set, wins over the folder compiled in as
    // VELMOZ_CORPUS_DIR.
    const char *root = std::getenv("VELMOZ_CORPUS");
    return QString::fromLocal8Bit(root ? root : VELMOZ_CORPUS_DIR) + u'/' + relative;
}
