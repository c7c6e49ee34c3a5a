// Destination folders with names a shell or a careless program would trip over: every output
// lands inside the named folder, whatever bytes its name holds, and nowhere else.
#include "imaging/io/ImageIO.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The name as a printf format that writes its bytes back exactly, so that a shell can hand
// bytes that are not UTF-8 to the program.
QByteArray asPrintfFormat(const QByteArray &bytes)
{
    QByteArray format;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '.' || c == '_')
            format += c;
        else
            format += QByteArray("\\") + QByteArray::number(byte, 8).rightJustified(3, '0');
    }
    return format;
}

TEST(OddFolderNames, OutputsLandInsideTheNamedFolder)
{
    QTemporaryDir dir;
    WorkImage photo;
    photo.Bitmap = TestPattern(48, 32, QImage::Format_RGB32);
    IOContext context;
    const QString source = dir.path() + QStringLiteral("/photo.jpg");
    ASSERT_TRUE(SaveImageFile(source, photo, context).ok());

    const struct {
        const char *label;
        QByteArray name;
    } cases[] = {
        {"spaces", "my holiday photos"},
        {"quotes", "it's \"best\" of"},
        {"leading dash", "-o --format"},
        {"newline", "two\nlines"},
        {"not UTF-8", "caf\xe9 \xff\xfe"},
        {"255 bytes", QByteArray(255, 'n')},
        {"backslash", "back\\slash"},
        {"shell", "$(touch pwned) `id` ; *"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir parent;
        const QByteArray folder = QFile::encodeName(parent.path()) + '/' + c.name;
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("exec \"$0\" -q -f png -o \"$(printf \"$1\")\" \"$2\""),
                     QStringLiteral(VELMOZ_BATCH), QString::fromLatin1(asPrintfFormat(folder)), source});
        ASSERT_TRUE(shell.waitForFinished(120000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        EXPECT_EQ(FolderEntries(FromNativePath(folder)), QStringList{"photo.png"});
        EXPECT_EQ(FolderEntries(parent.path()), QStringList{FromNativePath(c.name)}) << "nothing beside the folder";
    }
}

} // namespace
