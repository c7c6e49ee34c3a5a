// The name rules that the window and the store share.
#include "profilestore/ProfileNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *caseName;
    QString name;
    const char *messagePart; // a part of the message that tells the user why; none: accepted
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.caseName;
}

class ProfileName : public testing::TestWithParam<NameCase> {};

TEST_P(ProfileName, IsRefusedWithItsReasonOrAccepted)
{
    const NameCase &c = GetParam();
    const std::optional<QString> refusal = ProfileNameRefusal(c.name);
    if (!c.messagePart) {
        EXPECT_FALSE(refusal) << refusal->toStdString();
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains(QLatin1String(c.messagePart))) << refusal->toStdString();
}

QString times(const QString &piece, int count)
{
    return piece.repeated(count);
}

const NameCase kNames[] = {
    // The window has a message of its own for an empty name.
    {"Empty", QString(), nullptr},
    {"Plain", QStringLiteral("Web"), nullptr},
    {"BlanksAndPunctuation", QStringLiteral(" My profile (2), v1.5 "), nullptr},
    {"LeadingDot", QStringLiteral(".hidden"), nullptr},
    {"ThreeDots", QStringLiteral("..."), nullptr},
    {"NonAscii", QStringLiteral("Ünïcödé 写真"), nullptr},
    {"PairedSurrogates", QString::fromUtf8("\xF0\x9F\x93\xB7 camera"), nullptr},
    // ".xml" makes 255 bytes, the longest file name.
    {"LongestAscii", times(QStringLiteral("a"), 251), nullptr},
    {"LongestThreeByteCharacters", times(QStringLiteral("€"), 83) + QStringLiteral("ab"), nullptr},
    {"LongestFourByteCharacters", times(QString::fromUtf8("\xF0\x9F\x93\xB7"), 62) + QStringLiteral("abc"), nullptr},

    {"Slash", QStringLiteral("a/b"), "\"/\""},
    {"ParentPath", QStringLiteral("../escape"), "\"/\""},
    {"Backslash", QStringLiteral("a\\b"), "\"\\\""},
    {"Dot", QStringLiteral("."), "\"..\""},
    {"DotDot", QStringLiteral(".."), "\"..\""},
    {"Tab", QStringLiteral("a\tb"), "control"},
    {"LineFeed", QStringLiteral("a\nb"), "control"},
    {"Nul", QString(QChar(0)) + QStringLiteral("a"), "control"},
    {"Unit31", QStringLiteral("a\x1f"), "control"},
    {"Delete", QStringLiteral("a\x7f"), "control"},
    {"LoneHighSurrogate", QStringLiteral("a") + QChar(0xD83D), "not valid text"},
    {"LoneLowSurrogate", QString(QChar(0xDC80)) + QStringLiteral("a"), "not valid text"},
    {"OneByteTooLongAscii", times(QStringLiteral("a"), 252), "too long"},
    {"OneByteTooLongThreeByteCharacters", times(QStringLiteral("€"), 83) + QStringLiteral("abc"), "too long"},
    // Within the 128 characters the window allows, and still too many bytes.
    {"WindowLimitInFourByteCharacters", times(QString::fromUtf8("\xF0\x9F\x93\xB7"), 64), "too long"},
};

INSTANTIATE_TEST_SUITE_P(Names, ProfileName, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase> &info) { return info.param.caseName; });

} // namespace
