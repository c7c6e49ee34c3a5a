#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An INI file in the classic private-profile form: "[Section]" lines followed by "key=value"
// lines. Section and key names match without regard to letter case, every value is text, and
// the file keeps every line it does not change (unknown keys, comments, order), so a newer or
// older program can share it. New files are written in UTF-8; an existing file in UTF-16 (with
// its byte-order mark) or in a single-byte code page is read too.
//
// Changes stay in memory until save(), which replaces the file in one rename.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return fileName_; }
    // Reads the file again. A missing file reads as empty and is no error.
    bool reload();

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A value that does not read as a 32-bit integer (decimal, or hexadecimal with "0x" or "$")
    // gives the default.
    qint32 readInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    // An integer: 0 is false, anything else true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Sets a value, creating the section and the key when missing. Refuses (returns false and
    // changes nothing) a text that cannot stand in an INI line: a line break anywhere, "]" in a
    // section name, "=" in a key, or a blank key.
    [[nodiscard]] bool writeString(const QString &section, const QString &key, const QString &value);
    [[nodiscard]] bool writeInteger(const QString &section, const QString &key, qint32 value);
    [[nodiscard]] bool writeBool(const QString &section, const QString &key, bool value);
    bool eraseKey(const QString &section, const QString &key);

    [[nodiscard]] bool save();
    QString errorText() const { return errorText_; }

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text;  // the line as it stands in the file
        QString name;  // section name or key, trimmed
        QString value; // entry value, trimmed
    };

    void parse(const QString &content);
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;
    qsizetype findEntry(const QString &section, const QString &key) const;

    QString fileName_;
    QList<Line> lines_;
    bool crlf_ = false;
    QString errorText_;
};
