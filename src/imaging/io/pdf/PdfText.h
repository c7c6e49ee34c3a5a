#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Strings and dates in the syntax of PDF files.

// A PDF text string: a literal string when the text is ASCII, else UTF-16BE with a byte order
// mark, written in hex so that no byte needs escaping.
QByteArray PdfTextString(const QString &text);

// A date string "(D:YYYYMMDDHHmmSS+HH'mm')" for the information dictionary.
QByteArray PdfDateString(const QDateTime &time);

// A number for content streams and arrays: fixed point, no trailing zeros, no exponent.
QByteArray PdfNumber(double value);
