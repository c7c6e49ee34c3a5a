#pragma once

// Skin files: the look of the program's windows as palette colours and a Qt style sheet.
//
// A plain skin (".ini") is UTF-8 text, written to be easy to read and to write by hand:
//
//   [Skin]
//   Name=Laconic
//   Version=1
//   [Palette]
//   Window=#f3f4f6
//   WindowText=#1f2328
//   [StyleSheet]
//   QPushButton { padding: 0.25em 1em; }
//
// - "[Skin]" names the skin; its other keys (such as the format Version) are informative.
// - "[Palette]" sets palette roles by their Qt names (Window, WindowText, Base, AlternateBase,
//   Text, Button, ButtonText, Highlight, ...), one "Role=#rrggbb" line each. Role names ignore
//   letter case; unknown roles and colours not of the form "#rrggbb" are skipped, so a skin
//   written for a newer program still loads; the later of two lines for one role wins.
// - "[StyleSheet]": every line after this one, to the end of the file, is the style sheet.
// - Blank lines and lines starting with ";" are skipped; section names ignore letter case; keys
//   and values are trimmed.
//
// A compressed skin (".skn") holds the same text in the form qCompress writes: the length of the
// text as a 4-byte big-endian number, then a zlib stream.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct SkinDefinition {
    QString name;
    // Palette role name as Qt spells it, and its colour as "#rrggbb" in lower case, in the order
    // of the file.
    std::vector<std::pair<QString, QString>> palette;
    QString styleSheet;
};

// The palette roles a skin may set, spelled as Qt's QPalette::ColorRole names.
const std::vector<QString> &SkinPaletteRoles();

// Reads a skin file, choosing the form by the extension in lower case: ".skn" compressed, ".ini"
// plain, any other name nothing. Nothing, too, for a missing, unreadable, oversized, corrupt or
// truncated file, for text that is not UTF-8, and for a file that sets neither a palette colour
// nor a style sheet. The file (1 MiB) and its text (4 MiB) are capped before anything of that
// size is allocated.
std::optional<SkinDefinition> ReadSkinFile(const QString &path);
