#pragma once

#include <QString>

#include <functional>

// Width in pixels of a text in the label's font.
using TextWidth = std::function<int(const QString &)>;

// Fits a file name into a label Width pixels wide on at most two lines, breaking at any
// character: a name that fits stays one line; a longer one is broken where it stops fitting, and
// a second line that does not fit either is cut five characters before its overflow and ended
// with "...". Lines are separated by CR LF.
QString DealStr(const QString &Str, const TextWidth &Cavs, int Width);
