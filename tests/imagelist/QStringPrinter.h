#pragma once

#include <QString>

#include <ostream>

// Readable names in failure messages, also inside lists of them.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
