// Reading files whole or by their first bytes: sizes at and around the limits, a file larger than
// one read buffer, and files that cannot be read.
#include "util/FileSystem.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <limits>

namespace {

// The i/251 term shifts the i*7 sequence, so the bytes do not simply repeat every 256. A chunk
// read at the wrong offset then fails to match.
QByteArray bytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 251);
    return data;
}

TEST(FileRead, WholeFilesUpToTheLimit)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        qsizetype size;
        qsizetype limit;
        bool read;
    };
    // Sizes straddle the limit: exactly the limit passes and one byte over fails. 200001 bytes
    // span more than one read buffer.
    const Case cases[] = {
        {"empty", 0, 10, true},
        {"exactly the limit", 10, 10, true},
        {"one byte over", 11, 10, false},
        {"several read buffers", 200001, 1 << 20, true},
        {"several read buffers, over", 200001, 200000, false},
        {"no limit", 1000, std::numeric_limits<qsizetype>::max(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + QStringLiteral("/file");
        const QByteArray content = bytes(c.size);
        WriteTestFile(path, content);
        // Starting from "stale" and errno 0 shows that a failure empties the output and sets EFBIG
        // itself, rather than leaving an earlier value.
        QByteArray read("stale");
        errno = 0;
        EXPECT_EQ(ReadWholeFile(path, read, c.limit), c.read);
        EXPECT_EQ(read, c.read ? content : QByteArray());
        if (!c.read) {
            EXPECT_EQ(errno, EFBIG);
        }
    }
}

TEST(FileRead, HeadsOfFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/file");
    const QByteArray content = bytes(100000);
    WriteTestFile(path, content);
    // A head of 0 bytes, heads within the file, and 100001 bytes, one past its end, which must
    // still succeed with the whole file.
    for (const qsizetype size : {qsizetype(0), qsizetype(8), qsizetype(70000), qsizetype(100000), qsizetype(100001)}) {
        SCOPED_TRACE(size);
        QByteArray head;
        ASSERT_TRUE(ReadFileHead(path, head, size));
        EXPECT_EQ(head, content.left(size));
    }
}

TEST(FileRead, UnreadableFilesFailWithTheSystemsReason)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString path;
        int error;
    };
    const Case cases[] = {
        {"missing", dir.path() + QStringLiteral("/missing"), ENOENT},
        {"a folder", dir.path(), EISDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both readers must fail on a missing path and on a folder, each time emptying the output
        // and leaving the system's own errno.
        QByteArray read("stale");
        errno = 0;
        EXPECT_FALSE(ReadWholeFile(c.path, read, 1000));
        EXPECT_EQ(errno, c.error);
        EXPECT_TRUE(read.isEmpty());
        read = "stale";
        EXPECT_FALSE(ReadFileHead(c.path, read, 8));
        EXPECT_EQ(errno, c.error);
        EXPECT_TRUE(read.isEmpty());
    }
}

} // namespace
