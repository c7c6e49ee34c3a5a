#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The file types offered by the open-images dialog, from "data/filter.xml" in the program folder.
//
// The root element holds one element per entry (element names are free). An entry counts when it
// has the attribute "Name" and its first child node is an element "Extension" with the attribute
// "Value", the entry's patterns joined by ";":
//
//   <Filters>
//     <Filter Name="JPEG"><Extension Value="*.jpg;*.jpeg"/></Filter>
//   </Filters>
//
// Whitespace between elements is not a node; a comment or other text is, so one standing first in
// an entry makes it not count.

// Reads programFolder + "data/filter.xml" (programFolder ends in "/") into the filter text
// Name "|" patterns "|" Name "|" patterns "|" ..., empty when no entry counts. Shows nothing: on
// failure it returns nothing and, when asked, the message for the user (a missing file, one that
// cannot be read or is larger than 1 MiB, or one that is not well-formed XML).
std::optional<QString> LoadImageFilter(const QString &programFolder, QString *error);

// The name filters of a file dialog for a filter text, one per entry, followed by "All files (*)".
// Every letter of a pattern matches either case ("*.jpg" becomes "*.[jJ][pP][gG]"): the dialog's
// file model matches names case-sensitively on Linux, and cameras write "IMG_1.JPG". The dialog
// is meant to hide these details (QFileDialog::HideNameFilterDetails), so users see just the
// names. An entry without patterns is left out.
QStringList ImageFilterNameFilters(const QString &filterText);
