#pragma once

// The rules a profile name must meet to become a file name of the profile folder. The window asks
// them before it calls the store, and the store asks them again, so that a typed name can never
// reach a file outside the folder or a name the file system refuses.

#include <QString>

#include <optional>

// A profile named N is the file N + this, in the profile folder.
inline const QString kProfileFileExtension = QStringLiteral(".xml");

// The longest file name Linux file systems take, in bytes.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// A message for the user when the name cannot be a profile's name; none when it can. An empty
// name is not refused here: the window has a message of its own for it.
std::optional<QString> ProfileNameRefusal(const QString &name);
