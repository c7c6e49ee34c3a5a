#pragma once

#include <QString>

// A folder the user typed, as the one path every later step uses: blanks around it dropped,
// "~" and "~/…" taken from the home folder, and a relative path taken from the home folder too
// (a desktop program has no working folder the user chose), written without doubled or
// trailing separators. Empty stays empty.
QString ExpandUserPath(const QString &typed);
