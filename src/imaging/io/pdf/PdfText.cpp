/*
 * Formats text strings, information-dictionary dates and content-stream numbers in PDF syntax.
 */
#include "imaging/io/pdf/PdfText.h"

#include <cmath>

QByteArray PdfTextString(const QString &text)
{
    // A single character at 0x80 or above switches the whole string to UTF-16.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QByteArray out = "(";
        for (QChar c : text) {
            const char ch = char(c.unicode());
            if (ch == '(' || ch == ')' || ch == '\\') {
                out += '\\';
                out += ch;
            } else if (ch < 0x20 || ch == 0x7f) {
                // Control characters as octal escapes, so that line ends survive as they are.
                out += '\\';
                // Example: a newline (10) is written as \012.
                out += QByteArray::number(int(ch), 8).rightJustified(3, '0');
            } else {
                out += ch;
            }
        }
        return out + ')';
    }
    QByteArray utf16 = "\xfe\xff";
    for (QChar c : text) {
        // QString already holds UTF-16 code units, so surrogate pairs pass through as their two
        // units in big-endian order.
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xff);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray PdfDateString(const QDateTime &time)
{
    // Example: an offset of +90 minutes gives +01'30', and -330 minutes gives -05'30'.
    const int offset = time.offsetFromUtc() / 60;
    const QByteArray zone = offset == 0 ? QByteArray("Z")
                                        : (offset > 0 ? "+" : "-")
            + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\''
            + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + '\'';
    return "(D:" + time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone + ')';
}

QByteArray PdfNumber(double value)
{
    // Anything that would round to 0.000 at three decimals is written as plain 0, which also
    // avoids "-0".
    if (std::abs(value) < 0.0005)
        return "0";
    QByteArray text = QByteArray::number(value, 'f', 3);
    // Example: 12.500 becomes 12.5, and 3.000 becomes 3.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}
