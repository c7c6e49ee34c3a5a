#pragma once

// The numeric options of each output format's record, each declared once with its range, its
// codes and a help line. The command line parses and explains them from here, a job is checked
// against them before it runs, and the window's panels take their ranges from here too. The
// defaults are those of the records themselves.

#include "records/ConvertRecords.h"

#include <QList>
#include <QString>

#include <optional>

// A value of an option that means something of its own ("5 LZW").
struct FormatOptionCode {
    qint32 value;
    const char *meaning;
};

struct FormatOption {
    const char *name; // the command line's --name
    qint32 minimum;
    qint32 maximum;
    QList<FormatOptionCode> codes; // the meanings of some or all values, in order
    const char *help;
    qint32 (*get)(const TFormatInfo &record);
    void (*set)(TFormatInfo &record, qint32 value);

    qint32 defaultValue(TImageFormat format) const;
    bool accepts(qint32 value) const { return value >= minimum && value <= maximum; }
    // "0 to 100", or "0 none, 1 RLE" where every value has a meaning.
    QString rangeText() const;
};

// A record of the format with every field at its default.
TFormatInfo DefaultFormatRecord(TImageFormat format);
// The options of one format's record, in the order the help lists them.
const QList<FormatOption> &FormatOptions(TImageFormat format);
// The option of that name of the format, or nothing when the format has none.
const FormatOption *FindFormatOption(TImageFormat format, const QString &name);
// The record with every option in its range; otherwise the reason, naming the option and its range.
std::optional<QString> CheckFormatRecord(const TFormatInfo &record);
// The command-line name of a format ("jpg", "tif" ...).
QString FormatName(TImageFormat format);
