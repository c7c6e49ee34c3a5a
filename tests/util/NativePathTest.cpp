/*
 * Tests the conversion between byte paths and QString. Valid UTF-8 decodes as ordinary text, and
 * every other byte sequence has to survive a round trip through text and back unchanged.
 */
#include "util/NativePath.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

TEST(NativePath, ValidUtf8DecodesAsText)
{
    const QByteArray bytes("/home/anna/Bilder/Größe \xF0\x9F\x93\xB7.jpg");
    EXPECT_EQ(FromNativePath(bytes), QString::fromUtf8(bytes));
    EXPECT_EQ(ToNativePath(QString::fromUtf8(bytes)), bytes);
}

TEST(NativePath, InvalidBytesRoundTripThroughEscapes)
{
    const QByteArray cases[] = {
        QByteArray("caf\xe9"),             // Latin-1 name
        QByteArray("\xff\xfe"),            // stray high bytes
        QByteArray("\xc0\xaf"),            // overlong "/"
        QByteArray("\xed\xa0\x80"),        // an encoded surrogate
        QByteArray("\xf4\x90\x80\x80"),    // above U+10FFFF
        QByteArray("\xe2\x82"),            // truncated sequence
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString text = FromNativePath(bytes);
        for (QChar c : text)
            EXPECT_TRUE(c.unicode() < 0x80 || (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF));
        EXPECT_EQ(ToNativePath(text), bytes);
    }
}

TEST(NativePath, AnyByteStringRoundTrips)
{
    // A fixed seed makes any failing string reproducible; bytes start at 1 because a path cannot
    // hold NUL.
    QRandomGenerator random(20261212);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes(random.bounded(1, 24), '\0');
        for (char &b : bytes)
            b = char(random.bounded(1, 256));
        ASSERT_EQ(ToNativePath(FromNativePath(bytes)), bytes) << bytes.toHex().toStdString();
    }
}

} // namespace
