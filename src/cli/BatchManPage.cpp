#include "cli/BatchManPage.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kEntryIndent = 4; // the indentation of entries and running text in the help text

// One piece of the help text's structure.
struct Block {
    enum Kind { Heading, SubHeading, Text, Commands, Entry };
    Kind kind;
    QString term; // of an entry
    QStringList lines;
};

int indentOf(const QString &line)
{
    int indent = 0;
    while (indent < line.size() && line.at(indent) == u' ')
        ++indent;
    return indent;
}

// Troff reads a backslash as an escape, turns "-", "'", "`", "~" and "^" into typographic
// glyphs on a UTF-8 terminal, and takes a line that starts with "." as a request: each is
// written as the escape of the plain ASCII character. Other characters outside ASCII are named
// by their code point, so that the page needs no input encoding.
QString escaped(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\\': out += QStringLiteral("\\e"); break;
        case U'-': out += QStringLiteral("\\-"); break;
        case U'\'': out += QStringLiteral("\\(aq"); break;
        case U'`': out += QStringLiteral("\\(ga"); break;
        case U'~': out += QStringLiteral("\\(ti"); break;
        case U'^': out += QStringLiteral("\\(ha"); break;
        case U'"': out += QStringLiteral("\\(dq"); break;
        default:
            if (c < 0x80)
                out += QChar(c);
            else
                out += QStringLiteral("\\[u%1]").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        }
    }
    if (out.startsWith(u'.'))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// An entry's term: the options in bold and their arguments in italics, as manual pages show them.
QString formattedTerm(const QString &term)
{
    const QStringList words = term.split(u' ', Qt::SkipEmptyParts);
    const bool namesOptions = !words.isEmpty() && words.first().startsWith(u'-');
    QStringList out;
    for (QString word : words) {
        const bool comma = word.endsWith(u',');
        if (comma)
            word.chop(1);
        QString shown = escaped(word);
        if (word.startsWith(u'-'))
            shown = QStringLiteral("\\fB") + shown + QStringLiteral("\\fR");
        else if (namesOptions)
            shown = QStringLiteral("\\fI") + shown + QStringLiteral("\\fR");
        out << (comma ? shown + u',' : shown);
    }
    return out.join(u' ');
}

QList<Block> parsedHelp(const QString &helpText, const QString &programName)
{
    const QString commandStart = programName + u' ';
    QList<Block> blocks;
    qsizetype open = -1; // the block that the next line may continue, if any
    for (const QString &line : helpText.split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty()) {
            open = -1;
            continue;
        }
        const int indent = indentOf(line);
        if (indent < kEntryIndent) {
            blocks.append({indent == 0 ? Block::Heading : Block::SubHeading, QString(), {text}});
            open = -1;
        } else if (indent == kEntryIndent) {
            // A command line may line up its words with spaces; it is never an entry.
            const qsizetype gap = text.startsWith(commandStart) ? -1 : text.indexOf(QStringLiteral("  "));
            const bool termWithoutText = open >= 0 && blocks[open].kind == Block::Entry && blocks[open].lines.isEmpty();
            if (gap > 0) {
                blocks.append({Block::Entry, text.left(gap), {text.mid(gap).trimmed()}});
                open = blocks.size() - 1;
            } else if (text.startsWith(u'-') && termWithoutText) {
                blocks[open].term += u' ' + text; // a term too long for one line
            } else if (text.startsWith(u'-')) {
                blocks.append({Block::Entry, text, {}});
                open = blocks.size() - 1;
            } else if (open >= 0 && blocks[open].kind == Block::Text) {
                blocks[open].lines << text;
            } else {
                blocks.append({Block::Text, QString(), {text}});
                open = blocks.size() - 1;
            }
        } else if (open >= 0) {
            blocks[open].lines << text;
        } else {
            blocks.append({Block::Text, QString(), {text}});
            open = blocks.size() - 1;
        }
    }
    for (Block &block : blocks)
        if (block.kind == Block::Text
            && std::all_of(block.lines.cbegin(), block.lines.cend(),
                           [&](const QString &line) { return line.startsWith(commandStart); }))
            block.kind = Block::Commands;
    return blocks;
}

} // namespace

QString BatchManPage(const QString &helpText, const QString &programName, const QString &version)
{
    QStringList page;
    page << QStringLiteral(".\\\" Made from the text of \"%1 --help\" at build time; change that text, not this file.")
                .arg(programName);
    page << QStringLiteral(".TH %1 1 \"\" \"%2 %3\" \"User Commands\"")
                .arg(escaped(programName.toUpper()), escaped(programName), escaped(version));
    // Words are never broken and lines never stretched: options and values must read as typed.
    page << QStringLiteral(".nh") << QStringLiteral(".ad l");

    Block::Kind previous = Block::Heading;
    for (const Block &block : parsedHelp(helpText, programName)) {
        const bool afterHeading = previous == Block::Heading || previous == Block::SubHeading;
        switch (block.kind) {
        case Block::Heading:
            page << QStringLiteral(".SH \"%1\"").arg(escaped(block.lines.first()));
            break;
        case Block::SubHeading:
            page << QStringLiteral(".SS \"%1\"").arg(escaped(block.lines.first()));
            break;
        case Block::Text:
            if (!afterHeading)
                page << QStringLiteral(".PP");
            for (const QString &line : block.lines)
                page << escaped(line);
            break;
        case Block::Commands:
            if (!afterHeading)
                page << QStringLiteral(".PP");
            page << QStringLiteral(".nf");
            for (const QString &line : block.lines)
                page << escaped(line);
            page << QStringLiteral(".fi");
            break;
        case Block::Entry:
            page << QStringLiteral(".TP") << formattedTerm(block.term);
            for (const QString &line : block.lines)
                page << escaped(line);
            break;
        }
        previous = block.kind;
    }
    return page.join(u'\n') + u'\n';
}
