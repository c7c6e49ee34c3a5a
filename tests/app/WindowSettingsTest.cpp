/*
 * Tests the round trip of window settings through IniFile: ReadWindowSettings turns an ini file
 * into a WindowSettings value, WriteWindowSettings puts one back, and save writes the file. Each
 * test has its own temporary folder; read() writes the given text there, reloads an IniFile and
 * parses it. changedSettings moves every field off its first-start value, so equality after a
 * round trip shows that each key was both written and read. Further tests pin the exact sections
 * and key order, how unreadable values fall back, which history keys count, and that keys the
 * program does not write are kept.
 */
#include "app/WindowSettings.h"

#include "support/TestFiles.h"
#include "util/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class WindowSettingsTest : public ::testing::Test {
protected:
    QString file(const char *name = "config.ini") const { return dir.filePath(QString::fromLatin1(name)); }
    WindowSettings read(const QByteArray &content)
    {
        WriteTestFile(file(), content);
        IniFile ini(file());
        ini.reload();
        return ReadWindowSettings(ini);
    }

    QTemporaryDir dir;
};

// Every field away from its first-start value.
WindowSettings changedSettings(const QString &existingFolder)
{
    WindowSettings s;
    s.history = {QStringLiteral("/out/a"), QStringLiteral("/out/b"), QStringLiteral("/out/c")};
    s.profileIdx = 2;
    s.skinSetting = QStringLiteral("skin/Graphite.skn");
    s.sortMode = 3;
    s.sortType = 1;
    s.format = 6;
    // The folders must exist because reading drops folders that are gone; the round trip passes
    // the test's own temporary folder for that reason.
    s.openImageDir = existingFolder;
    s.selFolderDir = existingFolder;
    s.recursive = true;
    s.desFolderDir = existingFolder;
    s.alwaysShow = false;
    s.jpgQuality = 55;
    s.pngInterlaced = true;
    s.pdfInOneDoc = true;
    s.pdfPageSizeIdx = 8;
    s.tgaCompressionIdx = 0;
    s.tifCompressionIdx = 0;
    s.gifInterlaced = true;
    s.gifAnimated = true;
    s.gifFrame = QStringLiteral("155");
    s.originalSize = false;
    s.preserveRatio = false;
    s.notResize = false;
    s.filter = 2;
    s.width = QStringLiteral("640");
    s.height = QStringLiteral("480");
    s.preNameIdx = 1;
    s.sufNameIdx = 0;
    return s;
}

TEST_F(WindowSettingsTest, AMissingFileGivesTheFirstStartValues)
{
    IniFile ini(file("missing.ini"));
    ini.reload();
    const WindowSettings s = ReadWindowSettings(ini);
    // Equality with a default-built WindowSettings shows that the defaults are the first-start
    // values checked one by one below.
    EXPECT_EQ(s, WindowSettings());
    EXPECT_TRUE(s.history.isEmpty());
    EXPECT_EQ(s.format, 0);
    EXPECT_EQ(s.jpgQuality, 80);
    EXPECT_EQ(s.pdfPageSizeIdx, 0);
    EXPECT_EQ(s.tgaCompressionIdx, 1);
    EXPECT_EQ(s.tifCompressionIdx, 1);
    EXPECT_FALSE(s.gifInterlaced);
    EXPECT_FALSE(s.gifAnimated);
    EXPECT_EQ(s.gifFrame, "100");
    EXPECT_TRUE(s.originalSize && s.preserveRatio && s.notResize);
    EXPECT_EQ(s.width, "1024");
    EXPECT_EQ(s.height, "768");
    EXPECT_EQ(s.filter, 1);
    EXPECT_TRUE(s.alwaysShow);
    EXPECT_EQ(s.sortMode, 0);
    EXPECT_EQ(s.sortType, 0);
    EXPECT_EQ(s.profileIdx, 0);
    EXPECT_FALSE(s.recursive);
    EXPECT_EQ(s.skinSetting, "skin/Laconic.skn");
}

TEST_F(WindowSettingsTest, EveryKeySurvivesARoundTrip)
{
    const WindowSettings written = changedSettings(dir.path());
    IniFile out(file());
    ASSERT_TRUE(WriteWindowSettings(out, written));
    ASSERT_TRUE(out.save());
    IniFile in(file());
    in.reload();
    EXPECT_EQ(ReadWindowSettings(in), written);
}

TEST_F(WindowSettingsTest, TheFileHoldsEveryKeyInItsSectionAndOrder)
{
    // A single history entry keeps the expected text to one Folder key; /pics need not exist,
    // since nothing is read back.
    WindowSettings s = changedSettings(QStringLiteral("/pics"));
    s.history = {QStringLiteral("/out/a")};
    IniFile out(file());
    ASSERT_TRUE(WriteWindowSettings(out, s));
    ASSERT_TRUE(out.save());
    const QString expected = QStringLiteral(
        "[Folder]\nFolder0=/out/a\n"
        "[Profile]\nDefIndex=2\n"
        "[Skin]\nSkinName=skin/Graphite.skn\n"
        "[Sort]\nSortMode=3\nSortType=1\n"
        "[DestinationFormat]\nDesFormatIndex=6\n"
        "[OpenImageDir]\nInitDir=/pics\n"
        "[SelFolderDir]\nInitDir=/pics\nRecursive=1\n"
        "[DesFolderDir]\nInitDir=/pics\n"
        "[Always show when conversion completed]\nvalue=0\n"
        "[FormatSettings]\nJpgQuality=55\nPngInterlaced=1\nPdfInOneDoc=1\nPdfPageSizeIdx=8\nTgaCompressionIdx=0\n"
        "TifCompressionIdx=0\nGifInterlaced=1\nGifAnimated=1\nGIfFrame=155\n"
        "[ResizeSettings]\nOriginalSize=0\nPreserveRatio=0\nNotResize=0\nFilter=2\nWidth=640\nHeight=480\n"
        "[RenameSettings]\nPreNameIdx=1\nSufNameIdx=0\n");
    // Blank lines between sections are the file's own business.
    QString written = QString::fromUtf8(ReadTestFile(file()));
    // Removing carriage returns and collapsing repeated newlines makes the comparison independent
    // of line endings and blank lines.
    written.remove(QStringLiteral("\r"));
    while (written.contains(QStringLiteral("\n\n")))
        written.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    EXPECT_EQ(written, expected);
}

TEST_F(WindowSettingsTest, HistoryComesBackInItsOrderFromTheFirstNineKeysEachOnce)
{
    // Only Folder0 to Folder8 are read: the empty Folder2 and the repeated /a in Folder3 are
    // skipped, Folder9 and Folder12 are ignored, giving /a, /b, /c, /i. The section is written in
    // lower case and still reads.
    const WindowSettings s = read("[folder]\n"
                                  "Folder0=/a\nFolder1=/b\nFolder2=\nFolder3=/a\nFolder4=/c\n"
                                  "Folder8=/i\nFolder9=/never\nFolder12=/never\n");
    EXPECT_EQ(s.history, QStringList({"/a", "/b", "/c", "/i"}));
}

TEST_F(WindowSettingsTest, ValuesThatDoNotReadGiveTheirDefaults)
{
    // high is not a number, so quality falls back to 80, and an empty Filter gives 1; the existing
    // temporary folder in DesFolderDir is kept.
    const WindowSettings s = read("[FormatSettings]\nJpgQuality=high\nGifInterlaced=2\nGifAnimated=yes\n"
                                  "PngInterlaced=7\n"
                                  "[ResizeSettings]\nOriginalSize=0\nFilter=\n"
                                  "[OpenImageDir]\nInitDir=/no/such/folder\n"
                                  "[DesFolderDir]\nInitDir=" +
                                  dir.path().toUtf8() + "\n");
    EXPECT_EQ(s.jpgQuality, 80);
    EXPECT_FALSE(s.gifInterlaced) << "only 1 ticks the box";
    EXPECT_FALSE(s.gifAnimated);
    EXPECT_TRUE(s.pngInterlaced) << "any other number is true";
    EXPECT_FALSE(s.originalSize);
    EXPECT_EQ(s.filter, 1);
    EXPECT_TRUE(s.openImageDir.isEmpty()) << "a folder that is gone is not restored";
    EXPECT_EQ(s.desFolderDir, dir.path());
}

TEST_F(WindowSettingsTest, KeysTheProgramDoesNotWriteStayAsTheyWere)
{
    WriteTestFile(file(), "[Folder]\nFolder0=/old0\nFolder5=/old5\n[Other]\nmine=kept\n");
    IniFile ini(file());
    ini.reload();
    WindowSettings s;
    s.history = {QStringLiteral("/new0")};
    // One history entry rewrites only Folder0; Folder5 and the Other section survive because the
    // settings are written into the loaded file rather than a fresh one.
    ASSERT_TRUE(WriteWindowSettings(ini, s));
    ASSERT_TRUE(ini.save());
    IniFile again(file());
    again.reload();
    EXPECT_EQ(again.readString("Folder", "Folder0", ""), "/new0");
    EXPECT_EQ(again.readString("Folder", "Folder5", ""), "/old5");
    EXPECT_EQ(again.readString("Other", "mine", ""), "kept");
}

TEST(StoredSkinName, IsThePathBelowTheProgramFolder)
{
    struct Case {
        const char *skin;
        const char *stored;
    } cases[] = {
        {"/opt/velmoz/skin/Laconic.skn", "skin/Laconic.skn"},
        {"/opt/velmoz//skin/Graphite.ini", "skin/Graphite.ini"},
        {"/home/u/skins/Mine.ini", "/home/u/skins/Mine.ini"},
        {"", ""},
    };
    // A skin below the program folder is stored relative to it, even with a doubled slash; any
    // other keeps its absolute path, and an empty name stays empty.
    for (const Case &c : cases)
        EXPECT_EQ(StoredSkinName(QString::fromUtf8(c.skin), QStringLiteral("/opt/velmoz/")), c.stored) << c.skin;
}

TEST(SettingsFileName, LiesInTheConfigurationFolderUnderTheProgramName)
{
    // Only the tail is fixed; the folder before it comes from the environment's configuration
    // location.
    const QString name = SettingsFileName(QStringLiteral("Velmoz Image Resizer"));
    EXPECT_TRUE(name.endsWith("/Velmoz Image Resizer/config/config.ini")) << name.toStdString();
    EXPECT_FALSE(name.startsWith(QDir::homePath() + "/.config/")) << "tests keep to their own XDG folders";
}

} // namespace
