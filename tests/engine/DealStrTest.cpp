#include "engine/DealStr.h"

#include <gtest/gtest.h>

namespace {

// A font of 10 pixels a character, on a label 100 pixels wide: 10 characters fit a line.
const TextWidth kTenPixels = [](const QString &text) { return int(text.size()) * 10; };

TEST(DealStr, FitsANameOnAtMostTwoLines)
{
    const struct {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"fits", QStringLiteral("short.jpg"), QStringLiteral("short.jpg")},
        {"exactly the width", QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        {"one and a half widths", QStringLiteral("0123456789abcde"), QStringLiteral("0123456789\r\nabcde")},
        {"two widths", QStringLiteral("0123456789ABCDEFGHIJ"), QStringLiteral("0123456789\r\nABCDEFGHIJ")},
        // The second line overflows at its 11th character: cut after 11 - 5 = 6 and "...".
        {"three widths", QStringLiteral("0123456789ABCDEFGHIJabcdefghij"), QStringLiteral("0123456789\r\nABCDEF...")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DealStr(c.text, kTenPixels, 100), c.expected);
    }
}

TEST(DealStr, ALabelNarrowerThanOneCharacterStillGivesAnAnswer)
{
    EXPECT_EQ(DealStr(QStringLiteral("abcdef"), kTenPixels, 5), QStringLiteral("\r\n..."));
}

} // namespace
