/*
 * Loads the profile store library from a given path and creates its store through two exports. The
 * constructor stops at the first failure, with the reason in errorText_ and store_ left null. The
 * checks run in order: an absolute path to an existing file, loading, both exports, the interface
 * version, then a non-null store. ProfileLibraryFile chooses the path, preferring a build tree
 * over an installation.
 */
#include "app/ProfileStoreLibrary.h"

#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QDir>

ProfileStoreLibrary::ProfileStoreLibrary(const QString &fileName)
    : library_(fileName)
{
    // A relative path or a missing file is refused before anything is loaded.
    if (!QDir::isAbsolutePath(fileName) || !RegularFileExists(fileName)) {
        errorText_ = QStringLiteral("no library at %1").arg(fileName);
        return;
    }
    // Symbols stay with the library: a store's names never mix with the program's.
    library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library_.load()) {
        errorText_ = library_.errorString();
        return;
    }
    const auto version = reinterpret_cast<ProfileManagerInterfaceVersionFunction>(
        library_.resolve(kProfileManagerVersionExport));
    const auto create = reinterpret_cast<ProfileManagerObjFunction>(library_.resolve(kProfileManagerObjExport));
    if (!version || !create) {
        errorText_ = QStringLiteral("%1 lacks the store's exports").arg(fileName);
        return;
    }
    // The version is checked before create is called, so a mismatched library never builds a
    // store.
    if (const int found = version(); found != kProfileManagerInterfaceVersion) {
        errorText_ = QStringLiteral("%1 has interface version %2, not %3")
                         .arg(fileName)
                         .arg(found)
                         .arg(kProfileManagerInterfaceVersion);
        return;
    }
    // store_ owns what create returns; a null result leaves the store unusable.
    store_.reset(create());
    if (!store_)
        errorText_ = QStringLiteral("%1 gave no store").arg(fileName);
}

ProfileStoreLibrary::~ProfileStoreLibrary()
{
    // The store's code lives in the library.
    store_.reset();
}

QString ProfileLibraryFile(const QString &executableFolder)
{
    // For "/x/build/bin" the build path is "/x/build/lib/libProfileManager.so"; without that file
    // the installed library folder below "/x/build/.." is used.
    const QString folder = AddTrailingSeparator(executableFolder);
    const QString name = QStringLiteral("libProfileManager.so");
    const QString built = QDir::cleanPath(folder + QStringLiteral("../lib/") + name);
    if (RegularFileExists(built))
        return built;
    return QDir::cleanPath(folder + QStringLiteral("../" VELMOZ_INSTALL_LIBDIR "/velmoz-image-resizer/") + name);
}
