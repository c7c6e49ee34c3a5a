/*
 * Exercises IniFile, which reads an INI text into memory, answers lookups by section and key, and
 * rewrites the file on save while keeping the lines it did not touch. Each test writes a file into
 * a fixture-owned temporary folder, opens it with IniFile, reads or writes values and compares the
 * saved bytes. Section and key names are matched without regard to letter case. Writes return
 * false for text that would change the file's structure, and nothing reaches disk until save
 * succeeds.
 */
#include "util/IniFile.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Encodes each UTF-16 code unit low byte first after a two-byte order mark; for example 'A' gives
// the bytes 0x41 0x00. A character outside the Basic Multilingual Plane comes out as its two
// surrogate units.
QByteArray utf16leWithBom(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

class IniFileTest : public ::testing::Test {
protected:
    QString file() const { return dir_.path() + QStringLiteral("/config.ini"); }
    QTemporaryDir dir_;
};

TEST_F(IniFileTest, RoundTripsKeepingWhatItDidNotWrite)
{
    WriteTestFile(file(),
                  "; written by a newer version\n"
                  "[Folder]\n"
                  "Folder0=/home/anna/Out\n"
                  "Folder9=/never/read\n"
                  "\n"
                  "[Always show when conversion completed]\n"
                  "value=0\n"
                  "\n"
                  "[FutureSection]\n"
                  "Unknown=kept\n");
    {
        IniFile ini(file());
        EXPECT_EQ(ini.readString(QStringLiteral("folder"), QStringLiteral("FOLDER0"), QString()),
                  QStringLiteral("/home/anna/Out"));
        EXPECT_FALSE(ini.readBool(QStringLiteral("ALWAYS SHOW WHEN CONVERSION COMPLETED"), QStringLiteral("Value"), true));
        // The existing key keeps the spelling and position it has in the file; only its value
        // changes, as the expected text shows.
        ASSERT_TRUE(ini.writeString(QStringLiteral("FOLDER"), QStringLiteral("folder0"), QStringLiteral("/tmp/new")));
        // A key that is new to an existing section is appended after that section's last key,
        // before the blank line that closes it.
        ASSERT_TRUE(ini.writeString(QStringLiteral("Folder"), QStringLiteral("Folder1"), QStringLiteral("/tmp/second")));
        ASSERT_TRUE(ini.writeBool(QStringLiteral("Always show when conversion completed"), QStringLiteral("value"), true));
        // A section that is new to the file goes at the end, separated from the previous section
        // by a blank line.
        ASSERT_TRUE(ini.writeInteger(QStringLiteral("FormatSettings"), QStringLiteral("JpgQuality"), 92));
        ASSERT_TRUE(ini.writeString(QStringLiteral("FormatSettings"), QStringLiteral("GIfFrame"), QStringLiteral("None")));
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(ReadTestFile(file()),
              QByteArray("; written by a newer version\n"
                         "[Folder]\n"
                         "Folder0=/tmp/new\n"
                         "Folder9=/never/read\n"
                         "Folder1=/tmp/second\n"
                         "\n"
                         "[Always show when conversion completed]\n"
                         "value=1\n"
                         "\n"
                         "[FutureSection]\n"
                         "Unknown=kept\n"
                         "\n"
                         "[FormatSettings]\n"
                         "JpgQuality=92\n"
                         "GIfFrame=None\n"));
    IniFile again(file());
    EXPECT_EQ(again.readInteger(QStringLiteral("formatsettings"), QStringLiteral("jpgquality"), 80), 92);
    EXPECT_EQ(again.readString(QStringLiteral("FutureSection"), QStringLiteral("unknown"), QString()), QStringLiteral("kept"));
    // Key names come back in file order and with the spelling they have in the file, not the
    // spelling of the query.
    EXPECT_EQ(again.keyNames(QStringLiteral("folder")),
              (QStringList{QStringLiteral("Folder0"), QStringLiteral("Folder9"), QStringLiteral("Folder1")}));
}

TEST_F(IniFileTest, IntegersAreReadLeniently)
{
    WriteTestFile(file(),
                  "[S]\n"
                  "plain=12\n"
                  "blanks =  -7  \n"
                  "hex=0x1F\n"
                  "pascalHex=$10\n"
                  "word=abc\n"
                  "empty=\n"
                  "trailing=12abc\n"
                  "huge=99999999999\n"
                  "float=1.5\n");
    const IniFile ini(file());
    const struct {
        const char *key;
        qint32 expected;
    } cases[] = {{"plain", 12},   {"blanks", -7}, {"hex", 31},     {"pascalHex", 16}, {"word", 55},
                 {"empty", 55},   {"trailing", 55}, {"huge", 55}, {"float", 55},     {"missing", 55}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Blanks around key and value are trimmed, and 0x and $ both mark hexadecimal. Any value
        // that is not a whole number fitting 32 bits falls back to the default 55, including empty
        // text, trailing letters and a fraction.
        EXPECT_EQ(ini.readInteger(QStringLiteral("s"), QString::fromUtf8(c.key), 55), c.expected);
    }
    // A nonzero integer reads as true, while a value that is not a number gives back the default.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("plain"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("word"), true));
}

TEST_F(IniFileTest, AMissingFileReadsAsEmptyAndIsWrittenInUtf8)
{
    IniFile ini(file());
    EXPECT_TRUE(ini.sectionNames().isEmpty());
    EXPECT_EQ(ini.readString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QStringLiteral("d")), QStringLiteral("d"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Folder"), QStringLiteral("Folder0"), QStringLiteral("/home/zoë")));
    ASSERT_TRUE(ini.save());
    // The saved file has no byte order mark, uses LF line ends and stores the value as UTF-8.
    EXPECT_EQ(ReadTestFile(file()), QByteArray("[Folder]\nFolder0=/home/zo\xc3\xab\n"));
    // Only the target file remains, so save leaves no helper file beside it.
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList{QStringLiteral("config.ini")});
}

TEST_F(IniFileTest, ReadsFilesOfOtherEncodingsAndKeepsCrLf)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"latin-1", QByteArray("[F]\r\nk=zo\xeb\r\n")},
        {"utf-8 bom", QByteArray("\xef\xbb\xbf[F]\r\nk=zo\xc3\xab\r\n")},
        {"utf-16le bom", utf16leWithBom(QStringLiteral("[F]\r\nk=zo\u00eb\r\n"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestFile(file(), c.bytes);
        IniFile ini(file());
        EXPECT_EQ(ini.readString(QStringLiteral("f"), QStringLiteral("K"), QString()), QStringLiteral("zoë"));
        ASSERT_TRUE(ini.writeInteger(QStringLiteral("F"), QStringLiteral("n"), 1));
        ASSERT_TRUE(ini.save());
        // Whichever encoding was read, the file is saved as UTF-8 without a mark, and the CRLF
        // line ends are kept, also for the added line.
        EXPECT_EQ(ReadTestFile(file()), QByteArray("[F]\r\nk=zo\xc3\xab\r\nn=1\r\n"));
    }
}

TEST_F(IniFileTest, RefusesTextsThatWouldBreakTheFile)
{
    IniFile ini(file());
    const struct {
        const char *section, *key, *value;
    } refused[] = {
        {"Folder", "Folder0", "/tmp/a\n[Skin]\nSkinName=/evil"},
        {"Folder", "Folder0", "/tmp/a\rb"},
        {"Bad]Name", "k", "v"},
        {"S\nT", "k", "v"},
        {"S", "a=b", "v"},
        {"S", "  ", "v"},
        {"S", "[k", "v"},
        {"S", ";k", "v"},
    };
    // Each case would put a line break into the file, end a section header early, or make a key
    // read as a split, a header or a comment; all of them are refused.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(ini.writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
    }
    // A refused write does not create its section either.
    EXPECT_TRUE(ini.sectionNames().isEmpty());
}

TEST_F(IniFileTest, TheFirstOfDuplicateKeysWins)
{
    WriteTestFile(file(), "[S]\nk=first\nK=second\n[s]\nk=third\n");
    IniFile ini(file());
    // A lookup stops at the first key that matches without regard to case; the later K and the
    // second section spelled s are never reached.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("first"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new")));
    ASSERT_TRUE(ini.save());
    // The write replaces only the first match and keeps its lowercase spelling; the duplicates
    // after it stay as they were.
    EXPECT_EQ(ReadTestFile(file()), QByteArray("[S]\nk=new\nK=second\n[s]\nk=third\n"));
}

TEST_F(IniFileTest, ReportsASaveThatCannotWrite)
{
    // Nothing can be created under /proc/self, so the write to memory succeeds but save has to
    // fail and leave a message.
    IniFile ini(QStringLiteral("/proc/self/velmoz.ini"));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), 1));
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorText().isEmpty());
}

} // namespace
