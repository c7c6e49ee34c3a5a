#pragma once

// The interface of the profile store library, libProfileManager.so, as the window sees it. The
// window loads the library at run time, asks it for its interface version first and uses the
// store only when that version is the one it was built with: a library of another version may
// lay out this class or the records differently.

#include "records/ConvertRecords.h"

#include <QList>
#include <QString>

// Raise whenever this class, TProfile or a record it points at changes.
inline constexpr int kProfileManagerInterfaceVersion = 1;

// Results of SaveProfile.
enum TSaveProfileResult : quint8 {
    spSaved = 0,
    spExists = 1,      // a profile of that name (in any letter case) exists and overwrite was false
    spWriteFailed = 2, // the file could not be written
    spRefused = 3,     // the name cannot be a file name of the profile folder
};

// The profiles in the order of the window's list: by name, letter case ignored.
struct TProfileList {
    qint32 Count = 0;
    QList<const TProfile *> Items;
};

class IQxProfileManager {
public:
    virtual ~IQxProfileManager() = default;
    // Makes the folder when missing; false when it cannot be used.
    virtual bool Initialize(const QString &profileFolder) = 0;
    virtual void Finalize() = 0;
    // Reads every profile file of the folder; files that are not whole profiles are passed over.
    virtual bool LoadProfiles() = 0;
    virtual TSaveProfileResult SaveProfile(const QString &name, const TProfile &profile, bool overwrite) = 0;
    // True when the profile of that exact name was removed, file and all.
    virtual bool DeleteProfile(const QString &name) = 0;
    // The list and its records stay valid until the next call that changes the store.
    virtual void GetProfiles(TProfileList &list) = 0;
    // The file a profile of that name is kept in (profile folder + name + ".xml"); empty when the
    // name cannot be a file name there.
    virtual QString ProfileFileName(const QString &name) const = 0;
};

// The library's exports, looked up by these names.
extern "C" {
using ProfileManagerInterfaceVersionFunction = int (*)();
// A new store, which the caller deletes (before unloading the library).
using ProfileManagerObjFunction = IQxProfileManager *(*)();
}
inline constexpr char kProfileManagerVersionExport[] = "ProfileManagerInterfaceVersion";
inline constexpr char kProfileManagerObjExport[] = "ProfileManagerObj";
