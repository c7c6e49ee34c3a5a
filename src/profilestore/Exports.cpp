// The two entry points of libProfileManager.so, the only symbols it exports.
#include "profilestore/ProfileStore.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int ProfileManagerInterfaceVersion()
{
    return kProfileManagerInterfaceVersion;
}

extern "C" Q_DECL_EXPORT IQxProfileManager *ProfileManagerObj()
{
    return new TProfileStore;
}
