/*
 * Tests ReadSkinFile, which loads a skin into an optional SkinDefinition holding a name, an
 * ordered palette of role and colour pairs, and a style sheet. The skin comes either from a plain
 * .ini file or from a .skn file packed with qCompress. The fixture writes each input into its own
 * temporary folder and passes the path; an empty optional means the file was refused. The cases
 * cover the text grammar, the choice of form by extension, damaged compressed data, size caps and
 * paths that are not regular files.
 */
#include "util/SkinFile.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

#include <optional>

namespace {

using Palette = std::vector<std::pair<QString, QString>>;

const QByteArray kSmallSkin = "[Skin]\nName=Small\n[Palette]\nWindow=#102030\n[StyleSheet]\nQLabel { color: red; }\n";

// The qCompress form with a length header of our choosing.
QByteArray withDeclaredLength(const QByteArray &compressed, quint32 length)
{
    // The output of qCompress begins with the uncompressed length as a 4-byte big-endian number,
    // and this overwrites it; the input must be at least 4 bytes long.
    QByteArray bytes = compressed;
    qToBigEndian(length, bytes.data());
    return bytes;
}

class SkinFileTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir_.path() + u'/' + name;
        WriteTestFile(path, content);
        return path;
    }
    QTemporaryDir dir_;
};

// One parameterised case; when isSkin is false, the remaining fields are not checked.
struct ParseCase {
    const char *name;
    QByteArray text;
    bool isSkin;
    QString skinName;
    Palette palette;
    QString styleSheet;
};

class SkinTextTest : public SkinFileTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(SkinTextTest, ReadsPlainSkin)
{
    const ParseCase &c = GetParam();
    const std::optional<SkinDefinition> skin = ReadSkinFile(write(QStringLiteral("case.ini"), c.text));
    ASSERT_EQ(skin.has_value(), c.isSkin);
    if (!skin)
        return;
    EXPECT_EQ(skin->name, c.skinName);
    EXPECT_EQ(skin->palette, c.palette);
    EXPECT_EQ(skin->styleSheet, c.styleSheet);
}

// Role names are matched without regard to case and stored in their own spelling, and names and
// values are trimmed. A colour must be # plus six hexadecimal digits, and a rejected line is
// dropped without refusing the file. A skin needs at least one accepted role or a non-blank style
// sheet; a name alone, palette keys outside [Palette] or a blank style sheet are not enough.
// Invalid UTF-8 or a NUL byte refuses the whole file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinTextTest,
    ::testing::Values(
        ParseCase{"FullSkin",
                  "; a comment\n"
                  "[Skin]\n"
                  "Name = Laconic \n"
                  "Version=1\n"
                  "\n"
                  "[Palette]\n"
                  "Window=#F3F4F6\n"
                  "windowtext = #1f2328\n"
                  "Sparkle=#ffffff\n"   // not a role
                  "Base=white\n"        // not a colour
                  "Text=#12345\n"       // too short
                  "Button=#1234567\n"   // too long
                  "Highlight=#gg0000\n" // not hexadecimal
                  "Base\n"              // no value at all
                  "Window=#000001\n"    // the later line wins, in the place of the first
                  "[StyleSheet]\n"
                  "QPushButton { padding: 0.3em; }\n"
                  "[flat=\"true\"]\n"
                  "[Palette]\n"
                  "Base=#ffffff\n",
                  true,
                  QStringLiteral("Laconic"),
                  {{QStringLiteral("Window"), QStringLiteral("#000001")},
                   {QStringLiteral("WindowText"), QStringLiteral("#1f2328")}},
                  // Everything after the style sheet line belongs to it, section-like lines too.
                  QStringLiteral("QPushButton { padding: 0.3em; }\n[flat=\"true\"]\n[Palette]\nBase=#ffffff")},
        ParseCase{"ByteOrderMarkAndCrLf",
                  "\xEF\xBB\xBF[Skin]\r\nName=Crlf\r\n[PALETTE]\r\nBase=#abcdef\r\n",
                  true,
                  QStringLiteral("Crlf"),
                  {{QStringLiteral("Base"), QStringLiteral("#abcdef")}},
                  QString()},
        ParseCase{"StyleSheetOnly", "[StyleSheet]\nQLabel { color: #123456; }", true, QString(), {},
                  QStringLiteral("QLabel { color: #123456; }")},
        ParseCase{"PaletteOutsideItsSection", "[Skin]\nName=X\nWindow=#102030\n[Other]\nBase=#102030\n", false, {}, {}, {}},
        ParseCase{"NothingUsable", "[Palette]\nSparkle=#102030\nWindow=red\n[StyleSheet]\n  \n", false, {}, {}, {}},
        ParseCase{"Empty", "", false, {}, {}, {}},
        ParseCase{"InvalidUtf8", "[Palette]\nWindow=#102030\n\xC3\x28\n", false, {}, {}, {}},
        ParseCase{"NulByte", QByteArray("[Palette]\nWindow=#102030\n") + '\0' + "\n", false, {}, {}, {}},
        ParseCase{"Binary", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), false, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SkinFileTest, EveryRoleNameIsRecognised)
{
    QByteArray text = "[Palette]\n";
    // The palette holds each role once, so its size equals the role count only if every listed
    // name is accepted.
    for (const QString &role : SkinPaletteRoles())
        text += role.toUtf8() + "=#0a0b0c\n";
    const std::optional<SkinDefinition> skin = ReadSkinFile(write(QStringLiteral("roles.ini"), text));
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->palette.size(), SkinPaletteRoles().size());
}

// The form is chosen by the extension in lower case alone, never by the content.
TEST_F(SkinFileTest, ExtensionDecidesTheForm)
{
    const QByteArray compressed = qCompress(kSmallSkin);
    const struct {
        const char *name;
        QByteArray content;
        bool isSkin;
    } cases[] = {
        {"plain.ini", kSmallSkin, true},
        {"PLAIN.INI", kSmallSkin, true},
        {"packed.skn", compressed, true},
        {"packed.SkN", compressed, true},
        {"plain-as-packed.skn", kSmallSkin, false},
        {"packed-as-plain.ini", compressed, false},
        {"plain.txt", kSmallSkin, false},
        {"plain.ini.bak", kSmallSkin, false},
        {"noextension", kSmallSkin, false},
    };
    // Letter case in the extension is ignored. Plain text under .skn and packed data under .ini
    // are both refused, as are other extensions and a trailing .bak.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SkinDefinition> skin = ReadSkinFile(write(QString::fromLatin1(c.name), c.content));
        ASSERT_EQ(skin.has_value(), c.isSkin);
        if (skin) {
            EXPECT_EQ(skin->name, QStringLiteral("Small"));
        }
    }
}

TEST_F(SkinFileTest, RefusesDamagedCompressedSkins)
{
    const QByteArray good = qCompress(kSmallSkin);
    QByteArray flipped = good;
    // XOR with 0x55 changes one byte in the middle of the stream while the length header stays
    // intact.
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x55);
    // A stream that inflates far beyond its header: must be refused without inflating it all.
    const QByteArray bomb = withDeclaredLength(qCompress(QByteArray(64 * 1024 * 1024, ' ')), 100);
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"Empty", QByteArray()},
        {"HeaderOnly", good.left(4)},
        {"Truncated", good.left(good.size() - 6)},
        {"FlippedByte", flipped},
        {"DeclaresMore", withDeclaredLength(good, quint32(kSmallSkin.size() + 1))},
        {"DeclaresLess", withDeclaredLength(good, quint32(kSmallSkin.size() - 1))},
        {"DeclaresZero", withDeclaredLength(good, 0)},
        {"DeclaresOverCap", withDeclaredLength(good, 4 * 1024 * 1024 + 1)},
        {"DeclaresFourGigabytes", withDeclaredLength(good, 0xFFFFFFFFu)},
        {"Bomb", bomb},
        {"NotZlib", QByteArray("\0\0\0\x10plain text here.", 20)},
    };
    // The declared length has to match the inflated size exactly, and a header alone or a cut
    // stream is refused. A declared length over 4 MiB is refused as well. The NotZlib bytes are
    // sized explicitly because they begin with NUL, which would otherwise end the C string at
    // once.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadSkinFile(write(QStringLiteral("damaged.skn"), c.content)));
    }
    // The undamaged stream still loads, so each refusal above comes from its damage.
    EXPECT_TRUE(ReadSkinFile(write(QStringLiteral("good.skn"), good)));
}

TEST_F(SkinFileTest, CapsFileAndTextSize)
{
    // A skin padded with a comment to exactly 1 MiB still loads; one byte more does not.
    const qsizetype cap = 1024 * 1024;
    QByteArray atCap = kSmallSkin;
    // The "; " and the '\n' add 3 bytes around the padding, which makes the file exactly 1 MiB.
    atCap.prepend("; " + QByteArray(cap - kSmallSkin.size() - 3, 'x') + '\n');
    ASSERT_EQ(atCap.size(), cap);
    EXPECT_TRUE(ReadSkinFile(write(QStringLiteral("cap.ini"), atCap)));
    EXPECT_FALSE(ReadSkinFile(write(QStringLiteral("over.ini"), atCap + ' ')));

    // Text of 4 MiB inflates; more does not, however small the file.
    const qsizetype textCap = 4 * 1024 * 1024;
    // The comment markers add 4 bytes, so the inflated text is exactly 4 MiB while the compressed
    // file stays small.
    QByteArray text = kSmallSkin + "/*" + QByteArray(textCap - kSmallSkin.size() - 4, ' ') + "*/";
    ASSERT_EQ(text.size(), textCap);
    EXPECT_TRUE(ReadSkinFile(write(QStringLiteral("text-cap.skn"), qCompress(text))));
    EXPECT_FALSE(ReadSkinFile(write(QStringLiteral("text-over.skn"), qCompress(text + ' '))));

    // 100 MB files, sparse so that the test costs no disk.
    for (const QString &name : {QStringLiteral("huge.ini"), QStringLiteral("huge.skn")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = write(name, name.endsWith(QLatin1String(".skn")) ? qCompress(kSmallSkin) : kSmallSkin);
        // Resizing extends the file with a hole, so it reports 100 MB without using disk; its size
        // alone has to get it refused.
        ASSERT_TRUE(QFile(path).resize(100 * 1000 * 1000));
        EXPECT_FALSE(ReadSkinFile(path));
    }
}

TEST_F(SkinFileTest, RefusesWhatIsNotARegularFile)
{
    EXPECT_FALSE(ReadSkinFile(dir_.path() + QStringLiteral("/missing.ini")));
    EXPECT_FALSE(ReadSkinFile(QString()));
    const QString folder = dir_.path() + QStringLiteral("/folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A folder is refused even though its name ends in an extension the reader accepts.
    EXPECT_FALSE(ReadSkinFile(folder));
    // Reading a FIFO would wait for a writer that never comes.
    const QString fifo = dir_.path() + QStringLiteral("/fifo.skn");
    // QFile::encodeName gives the local 8-bit form of the path that mkfifo takes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ReadSkinFile(fifo));
}

} // namespace
