#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Reads a command line one argument at a time. Every failure leaves a message that names the
// option, so the user sees which part of the line was wrong.
class ArgumentParser {
public:
    ArgumentParser(const QStringList &arguments, QString &error) : args_(arguments), error_(error) {}

    bool atEnd() const { return index_ >= args_.size(); }
    QString next() { return args_[index_++]; }

    // The argument after the option.
    bool value(const QString &option, QString &out);
    // A whole number from low to high.
    bool integer(const QString &option, int low, int high, int &out);
    // A finite number from low to high; with lowExcluded, low itself is refused.
    bool real(const QString &option, double low, double high, float &out, bool lowExcluded = false);
    // One of the keys of choices, in any letter case.
    template <typename T>
    bool choice(const QString &option, const QMap<QString, T> &choices, T &out)
    {
        QString text;
        if (!value(option, text))
            return false;
        if (!choices.contains(text.toLower()))
            return fail(QStringLiteral("option %1 takes one of %2, not \"%3\"")
                            .arg(option, QStringList(choices.keys()).join(QStringLiteral(", ")), text));
        out = choices.value(text.toLower());
        return true;
    }
    // Sets the message; always false, so a parse can end with `return p.fail(...)`.
    bool fail(const QString &message);

private:
    const QStringList &args_;
    QString &error_;
    qsizetype index_ = 0;
};

// A whole number or a finite decimal number, nothing else ("inf", "nan" and empty texts are not).
bool ParseInteger(const QString &text, int &out);
bool ParseReal(const QString &text, double &out);

// RRGGBB (optionally after '#') into the records' 0x00BBGGRR.
bool ParseRgbColor(const QString &text, quint32 &bgr);
// AARRGGBB into 32-bit ARGB; RRGGBB alone is opaque.
bool ParseArgbColor(const QString &text, quint32 &argb);
