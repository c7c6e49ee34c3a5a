#pragma once

#include <QString>

// Where the program finds its read-only files ("data/", "skin/"), whatever the working folder.
// From the build tree they lie beside the executable; an installed program keeps them in
// <prefix>/share/velmoz-image-resizer/ while the executable is in <prefix>/bin/.

// The folder holding "data/" and "skin/", ending in "/", for an executable in executableFolder:
// that folder itself when "data/" is beside it; else the installed share folder when "data/" is
// there; else the executable's folder again, so that a message about a missing file names the
// place where the build puts it. Empty for an empty executableFolder.
QString ProgramFolderFor(const QString &executableFolder);

// ProgramFolderFor the running executable.
QString ProgramFolder();
// ProgramFolder() + "skin/".
QString SkinFolder();
