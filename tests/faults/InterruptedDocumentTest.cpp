// A document run again over its old file and interrupted with Ctrl+C: the old document survives
// byte for byte, and the pages written so far go beside it under a new name.
#include "imaging/io/ImageIO.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

int tiffPages(const QString &path)
{
    QProcess tiffinfo;
    tiffinfo.start(QStringLiteral("tiffinfo"), {path});
    tiffinfo.waitForFinished(60000);
    if (tiffinfo.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(tiffinfo.readAllStandardOutput()).count(QStringLiteral("TIFF Directory")));
}

TEST(InterruptedDocument, CtrlCLeavesTheOldDocumentAsItWas)
{
    QTemporaryDir dir;
    // A source of many pages keeps the job busy long enough to be interrupted in the middle.
    const QString source = dir.path() + QStringLiteral("/pages.tif");
    constexpr int kPages = 120;
    {
        std::unique_ptr<DocumentFile> document;
        ASSERT_TRUE(DocumentFile::create(source, IOParams{}, document).ok());
        IOContext context;
        for (int k = 0; k < kPages; ++k) {
            WorkImage page;
            page.Bitmap = TestPattern(400, 300, QImage::Format_RGB32);
            ASSERT_TRUE(document->addPage(page, context).ok());
        }
        ASSERT_TRUE(document->finish(context).ok());
    }
    const QString out = dir.path() + QStringLiteral("/out");
    const QStringList arguments = {"-o", out, "-f", "tif", "--one-document", "album", "--on-conflict", "overwrite", source};
    QProcess first;
    first.start(QStringLiteral(VELMOZ_BATCH), arguments);
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    const QString album = out + QStringLiteral("/album.tif");
    ASSERT_EQ(tiffPages(album), kPages);
    const QByteArray complete = ReadTestFile(album);

    QProcess again;
    again.setReadChannel(QProcess::StandardError);
    again.start(QStringLiteral(VELMOZ_BATCH), arguments);
    // The name conflict is reported as the job starts; Ctrl+C comes while its pages are written.
    ASSERT_TRUE(again.waitForReadyRead(60000));
    QThread::msleep(300);
    ::kill(pid_t(again.processId()), SIGINT);
    ASSERT_TRUE(again.waitForFinished(120000)) << "Ctrl+C did not end the job";
    const QString err = QString::fromUtf8(again.readAllStandardError());
    EXPECT_EQ(again.exitCode(), 3) << err.toStdString();

    EXPECT_EQ(ReadTestFile(album), complete) << "the interrupted run changed the old document";
    const QString partial = out + QStringLiteral("/album_001.tif");
    const QStringList entries = FolderEntries(out);
    if (entries.contains(QStringLiteral("album_001.tif"))) {
        // Interrupted after its first page: those pages are a whole document of their own.
        const int pages = tiffPages(partial);
        EXPECT_GE(pages, 1);
        EXPECT_LT(pages, kPages);
        EXPECT_TRUE(err.contains(partial)) << err.toStdString();
        EXPECT_EQ(entries, (QStringList{"album.tif", "album_001.tif"}));
    } else {
        EXPECT_EQ(entries, QStringList{"album.tif"});
    }
}

} // namespace
