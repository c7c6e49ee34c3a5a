#pragma once

#include "profilestore/IQxProfileManager.h"

#include <QLibrary>
#include <QString>

#include <memory>

// The profile store library, loaded by its full path: never by a bare name that the library
// search path could resolve to another file. The store is usable only when the library has both
// exports and speaks this program's interface version.
class ProfileStoreLibrary {
public:
    explicit ProfileStoreLibrary(const QString &fileName);
    ~ProfileStoreLibrary();
    ProfileStoreLibrary(const ProfileStoreLibrary &) = delete;
    ProfileStoreLibrary &operator=(const ProfileStoreLibrary &) = delete;

    // The store, or nullptr when the library could not be used (errorText() says why).
    IQxProfileManager *store() const { return store_.get(); }
    const QString &errorText() const { return errorText_; }

private:
    QLibrary library_;
    std::unique_ptr<IQxProfileManager> store_;
    QString errorText_;
};

// Where the program finds the library for an executable in executableFolder: beside a build
// tree's "bin" in its "lib", or in the installed program's own library folder.
QString ProfileLibraryFile(const QString &executableFolder);
