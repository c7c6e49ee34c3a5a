/*
 * Finds the folder of the program's read-only files by probing the disk for "data/"; ProgramFolder
 * and SkinFolder call it anew each time, so they follow the disk as it is at the call.
 */
#include "app/ProgramFolders.h"

#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QDir>

QString ProgramFolderFor(const QString &executableFolder)
{
    // Without a folder, "data" would be looked up in the working folder.
    if (executableFolder.isEmpty())
        return QString();
    const QString beside = AddTrailingSeparator(executableFolder);
    if (DirectoryExists(beside + QStringLiteral("data")))
        return beside;
    // For "/usr/bin/" this is "/usr/bin/../share/velmoz-image-resizer", which cleanPath folds to
    // "/usr/share/velmoz-image-resizer" before the "/" is added.
    const QString installed =
        AddTrailingSeparator(QDir::cleanPath(beside + QStringLiteral("../share/velmoz-image-resizer")));
    if (DirectoryExists(installed + QStringLiteral("data")))
        return installed;
    return beside;
}

QString ProgramFolder()
{
    return ProgramFolderFor(GetAppFolder());
}

QString SkinFolder()
{
    return ProgramFolder() + QStringLiteral("skin/");
}
