#pragma once

// How the values of a profile file are spelt: numbers in attributes, exact and without blanks, and
// texts as element content. The readers are strict: a value that is not exactly one of the
// written forms, or does not fit its field, is refused, so a damaged file is never half read.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// Whole numbers in decimal, Booleans as "true" and "false", floats in the shortest decimal form
// that reads back to the very same float, colours as "0x" and eight hexadecimal digits.
QString ValueText(qint32 value);
QString ValueText(quint8 value);
QString ValueText(bool value);
QString ValueText(float value);
QString ValueText(quint32 colour);

bool ParseValue(QStringView text, qint32 &value);
bool ParseValue(QStringView text, quint8 &value);
bool ParseValue(QStringView text, bool &value);
bool ParseValue(QStringView text, float &value);
bool ParseValue(QStringView text, quint32 &colour);
// An enumeration's value, 0 to `last`.
bool ParseChoice(QStringView text, unsigned last, unsigned &value);

// XML 1.0 cannot carry every text: control characters other than tab and line breaks, U+FFFE,
// U+FFFF and unpaired surrogates have no form in it, not even as character references. Such a text
// is kept as base64 of its UTF-16 (little-endian) code units, marked by this encoding.
inline constexpr char kBase64TextEncoding[] = "base64-utf16le";
bool XmlCanCarry(QStringView text);
QString TextToBase64(QStringView text);
std::optional<QString> TextFromBase64(QStringView base64);
