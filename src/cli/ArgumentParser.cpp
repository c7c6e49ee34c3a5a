/*
 * Consumes a command line through ArgumentParser: integer, real and choice each take the next
 * argument through value and then check it, and every refusal goes through fail, which stores the
 * message in the caller's error string. The free functions parse number and hex colour texts.
 */
#include "cli/ArgumentParser.h"

#include <QRegularExpression>

#include <cmath>

bool ArgumentParser::value(const QString &option, QString &out)
{
    // Checked before next(), so an option at the end of the line is reported instead of reading
    // past the list.
    if (atEnd())
        return fail(QStringLiteral("option %1 needs a value").arg(option));
    out = next();
    return true;
}

bool ArgumentParser::integer(const QString &option, int low, int high, int &out)
{
    QString text;
    if (!value(option, text))
        return false;
    int number = 0;
    if (!ParseInteger(text, number) || number < low || number > high)
        return fail(QStringLiteral("option %1 takes a whole number from %2 to %3, not \"%4\"")
                        .arg(option).arg(low).arg(high).arg(text));
    out = number;
    return true;
}

bool ArgumentParser::real(const QString &option, double low, double high, float &out, bool lowExcluded)
{
    QString text;
    if (!value(option, text))
        return false;
    double number = 0;
    // Example with low 0 and lowExcluded: "0" is refused and "0.001" passes; the value is narrowed
    // to float only after the range check.
    if (!ParseReal(text, number) || number < low || (lowExcluded && number == low) || number > high)
        return fail(QStringLiteral("option %1 takes a number %2 %3 up to %4, not \"%5\"")
                        .arg(option, QLatin1String(lowExcluded ? "above" : "from"))
                        .arg(low).arg(high).arg(text));
    out = float(number);
    return true;
}

bool ArgumentParser::fail(const QString &message)
{
    error_ = message;
    return false;
}

bool ParseInteger(const QString &text, int &out)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        out = number;
    return ok;
}

bool ParseReal(const QString &text, double &out)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    out = number;
    return true;
}

bool ParseRgbColor(const QString &text, quint32 &bgr)
{
    static const QRegularExpression hex(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const auto match = hex.match(text);
    if (!match.hasMatch())
        return false;
    const quint32 rgb = match.captured(1).toUInt(nullptr, 16);
    // Swaps the red and blue bytes: #FF8000 gives rgb 0xFF8000 and bgr 0x000080FF.
    bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return true;
}

bool ParseArgbColor(const QString &text, quint32 &argb)
{
    static const QRegularExpression hex(QStringLiteral("^#?([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    const auto match = hex.match(text);
    if (!match.hasMatch())
        return false;
    const QString digits = match.captured(1);
    // Six digits get alpha FF, so FF0000 becomes 0xFFFF0000, while 80FF0000 stays 0x80FF0000;
    // seven digits match neither alternative and are refused.
    argb = digits.toUInt(nullptr, 16) | (digits.size() == 6 ? 0xFF000000u : 0u);
    return true;
}
