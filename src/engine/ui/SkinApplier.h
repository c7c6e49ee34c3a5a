#pragma once

#include <QString>

class QWidget;

// Gives a window the look of a skin file (util/SkinFile.h), by the file's extension compared in
// lower case: ".skn" is read as a compressed skin, ".ini" as a plain one, any other name is
// ignored. The skin's colours replace those roles of the window's palette in every state, with
// disabled text dimmed towards its background; its style sheet replaces the window's. A missing,
// unreadable, oversized or malformed file leaves the window untouched. True when a skin was
// applied.
bool ApplySkinFile(QWidget &window, const QString &skinName);
