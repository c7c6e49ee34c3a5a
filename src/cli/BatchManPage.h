#pragma once

#include <QString>

// velmoz-batch's manual page, in troff with the man macros, made from the text of --help so that
// the two never disagree. The help text's layout carries its structure:
//   - a line in column 0 is a section heading ("NAME", "EXIT STATUS");
//   - a line indented by two is a sub-heading ("  Resizing (default: original size)");
//   - a line indented by four that holds a gap of two or more spaces is an entry: the text before
//     the gap is its term (an option and its argument, an exit code), the rest its explanation;
//     one that starts with "-" and has no gap is a term whose explanation follows;
//   - a deeper line continues the explanation of the entry above it;
//   - other lines indented by four are running text, except a paragraph in which every line
//     starts with programName, which is a block of command lines, kept as they are;
//   - a blank line ends a paragraph or a list of entries.
// Every character reaches the page as written: hyphens stay hyphen-minus and quotes stay
// straight, so that options and examples copied from the page work.
QString BatchManPage(const QString &helpText, const QString &programName, const QString &version);
