#include "imagelist/ImageProbe.h"

#include "imaging/io/CodecRegistry.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/NativePath.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

// Every format we write is recognised when added, by its content, whatever its name.
TEST(ImageProbe, RecognisesEveryWrittenFormatByContent)
{
    QTemporaryDir dir;
    for (const ImageCodec *codec : AllCodecs()) {
        if (!codec->canWrite() || codec->extensions().written.empty())
            continue;
        const QString extension = QString::fromLatin1(codec->extensions().written.front());
        SCOPED_TRACE(extension.toStdString());
        const QString named = dir.filePath(QStringLiteral("picture.") + extension);
        ASSERT_TRUE(SaveTestPicture(named, QSize(40, 30)).ok());
        const QString anonymous = dir.filePath(QStringLiteral("picture-") + extension + QStringLiteral(".dat"));
        ASSERT_TRUE(QFile::copy(named, anonymous));
        EXPECT_TRUE(ProbeImageFile(named));
        EXPECT_TRUE(ProbeImageFile(anonymous));
    }
}

TEST(ImageProbe, TellsWhatNoReaderTakes)
{
    QTemporaryDir dir;
    const auto file = [&](const char *name, const QByteArray &content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteTestFile(path, content);
        return path;
    };
    struct Case {
        QString path;
        bool picture;
    };
    const Case cases[] = {
        {file("words.jpg", "These are words, not a picture."), false},
        {file("empty.png", {}), false},
        {dir.filePath("missing.jpg"), false},
        {dir.path(), false},
        // The first bytes are all it takes: a cut-off file is still one to list (and fail later).
        {file("cut.jpg", QByteArray::fromHex("ffd8ff")), true},
        {file("cut.png", QByteArray::fromHex("89504e470d0a1a0a")), true},
        // Formats of the fallback reader are judged by their name.
        {file("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"), true},
        {file("drawing.SVG", "<svg xmlns='http://www.w3.org/2000/svg'/>"), true},
        {file("drawing.svg.txt", "<svg xmlns='http://www.w3.org/2000/svg'/>"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ProbeImageFile(c.path), c.picture);
    }
    // A link leads to its picture; a dangling one leads nowhere.
    const QString link = dir.filePath("link.jpg"), dangling = dir.filePath("dangling.jpg");
    ASSERT_EQ(::symlink("cut.jpg", ToNativePath(link).constData()), 0);
    ASSERT_EQ(::symlink("nowhere.jpg", ToNativePath(dangling).constData()), 0);
    EXPECT_TRUE(ProbeImageFile(link));
    EXPECT_FALSE(ProbeImageFile(dangling));
}
