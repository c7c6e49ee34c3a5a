/*
 * Reads a settings file into a list of lines, each tagged as a section header, a key entry or
 * other text, and writes that list back with only the set or erased lines changed. reload() reads
 * and decodes the bytes, and parse() classifies each line. Lookups find the first header matching
 * the name, ignoring case, and bound its section at the next header. Writes edit lines_ in memory
 * only; save() joins every line's text with the line ending found at load and replaces the file
 * through AtomicFile.
 */
#include "util/IniFile.h"

#include "util/AtomicFile.h"
#include "util/FileSystem.h"

#include <QStringDecoder>

#include <cerrno>

namespace {

// Settings files are small; anything larger is not one of ours and is not read.
constexpr qsizetype kMaxFileSize = 16 * 1024 * 1024;

// Checks for a byte-order mark first (UTF-8, UTF-16 LE, UTF-16 BE), then tries strict UTF-8.
// Latin-1 comes last because it maps every byte to one character and cannot fail.
QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by older programs in a single-byte code page.
    return QString::fromLatin1(bytes);
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

// The result of reload() is dropped here, so a read error at construction shows only in
// errorText().
IniFile::IniFile(QString fileName) : fileName_(std::move(fileName))
{
    reload();
}

bool IniFile::reload()
{
    // Cleared before reading, so a failed reload leaves an empty file in memory rather than the
    // previous content.
    lines_.clear();
    crlf_ = false;
    errorText_.clear();
    QByteArray bytes;
    if (!ReadWholeFile(fileName_, bytes, kMaxFileSize)) {
        // ENOENT after a failed read is taken as a settings file not yet written. It reads as
        // empty, with errorText_ left clear.
        if (errno == ENOENT)
            return true;
        errorText_ = SystemErrorText(errno);
        return false;
    }
    parse(decode(bytes));
    return true;
}

void IniFile::parse(const QString &content)
{
    const qsizetype firstBreak = content.indexOf(u'\n');
    // The line ending is judged by the first line alone. For "a\r\nb\n", crlf_ is true, and save()
    // then writes every line with "\r\n". A file with no "\n", or one starting with "\n", gets
    // "\n".
    crlf_ = firstBreak > 0 && content.at(firstBreak - 1) == u'\r';
    QStringList rawLines = content.split(u'\n');
    // split() leaves an empty last element when the text ends in a newline: "a\nb\n" gives "a",
    // "b", "". Dropping it keeps each save from adding a blank line.
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.removeLast();
    for (QString &raw : rawLines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        // A header without "]" still counts, and its name is the rest of the line: "[Main" names
        // "Main". Text after "]" is ignored.
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            line.kind = Line::Kind::Section;
            line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        } else if (!trimmed.startsWith(u';') && trimmed.contains(u'=')) {
            const qsizetype eq = trimmed.indexOf(u'=');
            line.kind = Line::Kind::Entry;
            line.name = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        lines_.append(line);
    }
}

qsizetype IniFile::findSection(const QString &section) const
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Kind::Section && lines_[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The end is exclusive: either the index of the next header or lines_.size().
qsizetype IniFile::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

// Only the first section of a name is searched, and only its first matching key is found. Later
// duplicates are kept in the file but never read.
qsizetype IniFile::findEntry(const QString &section, const QString &key) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return -1;
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry && lines_[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

// Duplicate names are listed once, in the spelling of their first header.
QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Line &line : lines_)
        if (line.kind == Line::Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    return names;
}

QStringList IniFile::keyNames(const QString &section) const
{
    QStringList names;
    const qsizetype s = findSection(section);
    if (s < 0)
        return names;
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry && !names.contains(lines_[i].name, Qt::CaseInsensitive))
            names.append(lines_[i].name);
    return names;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findEntry(section, key);
    return i < 0 ? defaultValue : lines_[i].value;
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    const qsizetype i = findEntry(section, key);
    if (i < 0)
        return defaultValue;
    const QString &text = lines_[i].value;
    bool ok = false;
    // Decimal is tried first, so "-5" reads as -5 and "0x10" falls through to the hexadecimal
    // branch. Hexadecimal is read unsigned and then cast, so "0xFFFFFFFF" gives -1 and "$10" gives
    // 16. An overflow gives the default.
    qint32 value = text.toInt(&ok, 10);
    if (ok)
        return value;
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = qint32(text.mid(2).toUInt(&ok, 16));
    else if (text.startsWith(u'$'))
        value = qint32(text.mid(1).toUInt(&ok, 16));
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Because the value goes through readInteger(), text such as "true" or "yes" gives the
    // default, not true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // Line breaks are checked in the untrimmed arguments. A key starting with "[" or ";" would be
    // parsed back as a header or a comment on reload.
    if (hasLineBreak(section) || sectionName.contains(u']') || hasLineBreak(key) || keyName.isEmpty() ||
        keyName.contains(u'=') || keyName.startsWith(u'[') || keyName.startsWith(u';') || hasLineBreak(value))
        return false;

    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.name = keyName;
    // The value is trimmed in memory but written as given. parse() trims on reload too, so both
    // read the same.
    entry.value = value.trimmed();
    entry.text = keyName + u'=' + value;

    const qsizetype existing = findEntry(sectionName, keyName);
    if (existing >= 0) {
        // Keep the spelling the file already uses for the key.
        entry.name = lines_[existing].name;
        entry.text = entry.name + u'=' + value;
        lines_[existing] = entry;
        return true;
    }
    qsizetype s = findSection(sectionName);
    // A new section goes at the end of the file, after one blank line unless the file is empty or
    // already ends in a blank line.
    if (s < 0) {
        if (!lines_.isEmpty() && !lines_.back().text.trimmed().isEmpty())
            lines_.append(Line{});
        Line header;
        header.kind = Line::Kind::Section;
        header.name = sectionName;
        header.text = u'[' + sectionName + u']';
        lines_.append(header);
        lines_.append(entry);
        return true;
    }
    // After the section's last non-blank line, so a blank line before the next section stays put.
    qsizetype insertAt = sectionEnd(s);
    // Example: with lines "[A]", "x=1", "", "[B]", sectionEnd gives 3. The loop steps back to 2,
    // so the new entry follows "x=1" and the blank line stays before "[B]".
    while (insertAt > s + 1 && lines_[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, entry);
    return true;
}

bool IniFile::writeInteger(const QString &section, const QString &key, qint32 value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::eraseKey(const QString &section, const QString &key)
{
    const qsizetype i = findEntry(section, key);
    if (i < 0)
        return false;
    // Only the first matching key goes; a duplicate later in the section becomes visible after
    // that.
    lines_.removeAt(i);
    return true;
}

bool IniFile::save()
{
    // Every line, the last included, is followed by the newline. The text is always UTF-8 without
    // a byte-order mark, even when the file was read as UTF-16 or Latin-1.
    const QString newline = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString content;
    for (const Line &line : lines_)
        content += line.text + newline;
    const QByteArray bytes = content.toUtf8();

    AtomicFile file(fileName_);
    if (!file.open() || !file.write(bytes.constData(), std::size_t(bytes.size())) || !file.commit()) {
        // On failure lines_ is kept, so save() can be called again.
        errorText_ = file.errorText();
        return false;
    }
    errorText_.clear();
    return true;
}
