// libProfileManager.so as the window meets it: loaded by path, its two entry points and nothing else.
#include "profilestore/IQxProfileManager.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QTemporaryDir>

#include <memory>

namespace {

TEST(ProfileLibrary, ExportsTheVersionAndANewStoreOnly)
{
    // The library path is a build-time define, and the library is loaded the way the window loads
    // it.
    QLibrary library(QStringLiteral(VELMOZ_PROFILE_MANAGER_LIBRARY));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();

    // resolve returns untyped addresses, which are cast to the interface's function-pointer types.
    const auto version = reinterpret_cast<ProfileManagerInterfaceVersionFunction>(library.resolve(kProfileManagerVersionExport));
    const auto create = reinterpret_cast<ProfileManagerObjFunction>(library.resolve(kProfileManagerObjExport));
    ASSERT_TRUE(version);
    ASSERT_TRUE(create);
    EXPECT_EQ(version(), kProfileManagerInterfaceVersion);
    // The code inside stays inside: its other functions are no entry points of the library.
    EXPECT_FALSE(library.resolve("_Z18ProfileNameRefusalRK7QString"));
    EXPECT_FALSE(library.resolve("_Z13ProfileToXmlRK8TProfile"));

    {
        // The block destroys the store and the folder before unload, so no code from the library
        // runs after it is unloaded.
        QTemporaryDir folder;
        std::unique_ptr<IQxProfileManager> store(create());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Initialize(folder.path()));
        ASSERT_TRUE(store->LoadProfiles());
        TProfile profile;
        profile.Format = ifGif;
        profile.FormatPointer = std::make_shared<const TProfileFormatInfo>(TGifProfileInfo{150, true, false});
        EXPECT_EQ(store->SaveProfile(QStringLiteral("Animated"), profile, false), spSaved);
        TProfileList list;
        store->GetProfiles(list);
        // The new folder held no profiles, so the saved one must be the only one listed.
        ASSERT_EQ(list.Count, 1);
        EXPECT_EQ(list.Items[0]->Name, QStringLiteral("Animated"));
        EXPECT_EQ(std::get<TGifProfileInfo>(*list.Items[0]->FormatPointer).FrameDelay, 150);
        store->Finalize();
    }
    EXPECT_TRUE(library.unload());
}

} // namespace
