#include "app/ImageFilter.h"

#include "app/ProgramFile.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace {

// The shipped file is a few kilobytes; the cap keeps a wrong file from costing memory.
constexpr qsizetype kMaxFilterFileSize = 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("ImageFilter", text);
}

// Called at the start tag of an entry; reads to its end tag. The patterns when the entry's first
// child node is an "Extension" element with a "Value".
std::optional<QString> readEntryPatterns(QXmlStreamReader &xml)
{
    while (xml.readNext() == QXmlStreamReader::Characters && xml.isWhitespace()) {
    }
    if (xml.isEndElement())
        return std::nullopt;
    std::optional<QString> patterns;
    if (xml.isStartElement()) {
        if (xml.name() == QLatin1String("Extension") && xml.attributes().hasAttribute(QLatin1String("Value")))
            patterns = xml.attributes().value(QLatin1String("Value")).toString();
        xml.skipCurrentElement(); // the first child
    }
    xml.skipCurrentElement(); // the rest of the entry
    return patterns;
}

// The filter text of a whole document; nothing when it is not well-formed.
std::optional<QString> filterText(QXmlStreamReader &xml)
{
    QString filter;
    if (xml.readNextStartElement()) {
        while (xml.readNext() != QXmlStreamReader::EndElement && !xml.atEnd()) {
            // Text, comments and processing instructions among the entries have no "Name".
            if (!xml.isStartElement())
                continue;
            const bool named = xml.attributes().hasAttribute(QLatin1String("Name"));
            const QString name = xml.attributes().value(QLatin1String("Name")).toString();
            const std::optional<QString> patterns = readEntryPatterns(xml);
            if (named && patterns)
                filter += name + u'|' + *patterns + u'|';
        }
    }
    // Read on to the end, so that a fault after the root element counts too.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return filter;
}

// Each letter outside a bracket expression becomes a bracket of both cases; a bracket written in
// the file is the author's exact choice and stays as it is.
QString anyCasePattern(const QString &pattern)
{
    QString result;
    bool inBracket = false;
    for (const QChar c : pattern) {
        if (c == u'[')
            inBracket = true;
        else if (c == u']')
            inBracket = false;
        const QChar lower = c.toLower(), upper = c.toUpper();
        if (inBracket || c == u']' || lower == upper)
            result += c;
        else
            result += u'[' + QString(lower) + upper + u']';
    }
    return result;
}

} // namespace

std::optional<QString> LoadImageFilter(const QString &programFolder, QString *error)
{
    const QString path = programFolder + QStringLiteral("data/filter.xml");
    const QString heading = tr("Can't load image filter.");
    const std::optional<QByteArray> bytes = ReadProgramFile(path, kMaxFilterFileSize, heading, error);
    if (!bytes)
        return std::nullopt;
    QXmlStreamReader xml(*bytes);
    std::optional<QString> filter = filterText(xml);
    if (!filter && error) {
        *error = ProgramFileFailure(heading, tr("File \"%1\" is not well-formed XML: %2 (line %3).")
                                                 .arg(path, xml.errorString())
                                                 .arg(xml.lineNumber()));
    }
    return filter;
}

QStringList ImageFilterNameFilters(const QString &filterText)
{
    QStringList nameFilters;
    const QStringList parts = filterText.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            if (const QString trimmed = pattern.trimmed(); !trimmed.isEmpty())
                patterns += anyCasePattern(trimmed);
        if (!patterns.isEmpty())
            nameFilters += parts.at(i) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    nameFilters += tr("All files") + QStringLiteral(" (*)");
    return nameFilters;
}
