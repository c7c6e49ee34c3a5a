/*
 * Turns profile values into their text in the file and back. Each writer gives one fixed form per
 * type, and each reader accepts only that form: non-ASCII, empty, trailing or out-of-range text is
 * refused and the target is left untouched. asciiOf and parseWhole feed std::from_chars for the
 * whole-number, colour and choice readers. A text that XmlCanCarry rejects goes through
 * TextToBase64 and TextFromBase64 instead.
 */
#include "profilestore/ProfileValues.h"

#include <QByteArray>

#include <charconv>
#include <limits>
#include <system_error>

namespace {

// The attribute as bytes for std::from_chars; none when it holds anything but ASCII, which no
// written number does.
std::optional<QByteArray> asciiOf(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        // Anything above 0x7F cannot be narrowed to one byte unchanged, and no digit lies there,
        // so the text is refused rather than truncated.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

// The whole text as one number of type T in the given base; from_chars takes no blanks and no
// "+", and reports a number beyond T's range.
template <class T>
bool parseWhole(QStringView text, T &value, int base = 10)
{
    const std::optional<QByteArray> bytes = asciiOf(text);
    // An empty attribute is refused here rather than read as zero.
    if (!bytes || bytes->isEmpty())
        return false;
    const char *end = bytes->constData() + bytes->size();
    T parsed{};
    const auto [stop, error] = std::from_chars(bytes->constData(), end, parsed, base);
    // "12ab" stops at 'a', so stop differs from end and is refused; "300" for a quint8 reports
    // result_out_of_range.
    if (error != std::errc() || stop != end)
        return false;
    // The field is written only on success, so a refused text leaves its earlier value.
    value = parsed;
    return true;
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString ValueText(qint32 value)
{
    return QString::number(value);
}

QString ValueText(quint8 value)
{
    return QString::number(value);
}

QString ValueText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString ValueText(float value)
{
    // The shortest form that std::from_chars turns back into the same float: exact and readable
    // ("0.1", not "0.100000001").
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString ValueText(quint32 colour)
{
    // For example, 0xFF00 becomes "FF00", is padded to "0000FF00" and is written as "0x0000FF00".
    return QStringLiteral("0x") + QString::number(colour, 16).toUpper().rightJustified(8, u'0');
}

bool ParseValue(QStringView text, qint32 &value)
{
    return parseWhole(text, value);
}

bool ParseValue(QStringView text, quint8 &value)
{
    return parseWhole(text, value);
}

bool ParseValue(QStringView text, bool &value)
{
    if (text == u"true")
        value = true;
    else if (text == u"false")
        value = false;
    else
        return false;
    return true;
}

bool ParseValue(QStringView text, float &value)
{
    const std::optional<QByteArray> bytes = asciiOf(text);
    if (!bytes || bytes->isEmpty())
        return false;
    const char *end = bytes->constData() + bytes->size();
    float parsed = 0;
    const auto [stop, error] = std::from_chars(bytes->constData(), end, parsed);
    if (error != std::errc() || stop != end)
        return false;
    value = parsed;
    return true;
}

bool ParseValue(QStringView text, quint32 &colour)
{
    // A bare "0x" leaves an empty text, which parseWhole refuses. The prefix must be lower case,
    // while the digits after it may be of either case.
    return text.startsWith(u"0x") && parseWhole(text.mid(2), colour, 16);
}

bool ParseChoice(QStringView text, unsigned last, unsigned &value)
{
    unsigned parsed = 0;
    // With last 3, "3" is accepted and "4" is refused.
    if (!parseWhole(text, parsed) || parsed > last)
        return false;
    value = parsed;
    return true;
}

bool XmlCanCarry(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate without a low one after it falls through to isSurrogate below and is
        // refused.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // a pair: a character above U+FFFF
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            return false;
    }
    return true;
}

QString TextToBase64(QStringView text)
{
    QByteArray units;
    units.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first: U+0041 gives 0x41, then 0x00.
        units.append(char(c.unicode() & 0xFF));
        units.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(units.toBase64());
}

std::optional<QString> TextFromBase64(QStringView base64)
{
    const std::optional<QByteArray> ascii = asciiOf(base64);
    if (!ascii)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(*ascii, QByteArray::AbortOnBase64DecodingErrors);
    // An odd number of bytes cannot form whole UTF-16 code units.
    if (!decoded || decoded.decoded.size() % 2 != 0)
        return std::nullopt;
    QString text;
    text.reserve(decoded.decoded.size() / 2);
    for (qsizetype i = 0; i < decoded.decoded.size(); i += 2)
        text.append(QChar(char16_t(quint8(decoded.decoded[i]) | quint8(decoded.decoded[i + 1]) << 8)));
    return text;
}
