// The store over a real folder: saving, loading in a new store, overwriting, renaming by letter
// case, deleting, the order of the list, refused names, files that are no profiles, failed writes.
#include "ProfileDifference.h"
#include "ProfileSamples.h"
#include "faults/ProcessLimits.h"
#include "profilestore/ProfileFile.h"
#include "profilestore/ProfileStore.h"
#include "support/FileTimes.h"
#include "support/TestFiles.h"
#include "util/FileSystem.h"
#include "util/NativePath.h"

#include "records/ProcessingRecords.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace {

// A profile with only its format part, a JPEG record of the given quality; tests save different
// qualities under one name, e.g. 10 and then 20, to tell which save the store kept.
TProfile jpeg(qint32 quality)
{
    TProfile profile;
    profile.Format = ifJpg;
    profile.FormatPointer = std::make_shared<const TProfileFormatInfo>(TJpgProfileInfo{quality});
    return profile;
}

// The profile names in the store's own list order.
QStringList namesOf(IQxProfileManager &store)
{
    TProfileList list;
    store.GetProfiles(list);
    QStringList names;
    for (const TProfile *profile : list.Items)
        names << profile->Name;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a list whose Count disagrees with its Items fails every test that reads names.
    EXPECT_EQ(list.Count, names.size());
    return names;
}

// Exact, letter-case-sensitive match; nullptr when no profile has that name. The pointer outlives
// the local list, so it is read while the store still holds that profile.
const TProfile *profileNamed(IQxProfileManager &store, const QString &name)
{
    TProfileList list;
    store.GetProfiles(list);
    for (const TProfile *profile : list.Items)
        if (profile->Name == name)
            return profile;
    return nullptr;
}

// -1 when the name is missing or the profile has no format part, a value no test saves, so such a
// case fails the comparison instead of dereferencing null.
qint32 qualityOf(IQxProfileManager &store, const QString &name)
{
    const TProfile *profile = profileNamed(store, name);
    if (!profile || !profile->FormatPointer)
        return -1;
    return std::get<TJpgProfileInfo>(*profile->FormatPointer).Quality;
}

// Each test gets its own temporary root, removed with the fixture, so no files carry over between
// tests.
class ProfileStoreTest : public testing::Test {
protected:
    // The profile folder lies one level down, so that a name escaping it would show in the root.
    QString folder() const { return root.path() + QStringLiteral("/profile/"); }

    // Initialize comes before LoadProfiles, since loading without a folder fails; a second store
    // opened on the same folder sees only what reached the files, as after a restart.
    std::unique_ptr<TProfileStore> openStore()
    {
        auto store = std::make_unique<TProfileStore>();
        EXPECT_TRUE(store->Initialize(folder()));
        EXPECT_TRUE(store->LoadProfiles());
        return store;
    }

    QTemporaryDir root;
};

// FullProfile's own Name differs from "Web", so this checks that the listed name comes from the
// SaveProfile argument and that exactly one file appears.
TEST_F(ProfileStoreTest, ASavedProfileIsListedAndLoadsIntoANewStore)
{
    auto store = openStore();
    const TProfile profile = FullProfile();
    ASSERT_NE(profile.Name, QStringLiteral("Web"));
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Web"), profile, false), spSaved);

    EXPECT_EQ(store->ProfileFileName(QStringLiteral("Web")), folder() + QStringLiteral("Web.xml"));
    EXPECT_EQ(FolderEntries(folder()), QStringList{QStringLiteral("Web.xml")});
    TProfile expected = profile;
    expected.Name = QStringLiteral("Web"); // the name given to the store, not the record's
    auto reloaded = openStore();
    // The saving store's copy and a freshly loaded one must both equal the expected profile field
    // for field; SCOPED_TRACE tells which of the two failed.
    for (IQxProfileManager *seen : {static_cast<IQxProfileManager *>(store.get()), static_cast<IQxProfileManager *>(reloaded.get())}) {
        SCOPED_TRACE(seen == store.get() ? "the saving store" : "a new store");
        ASSERT_EQ(namesOf(*seen), QStringList{QStringLiteral("Web")});
        EXPECT_EQ(ProfileDifferences(expected, *profileNamed(*seen, QStringLiteral("Web"))), QStringList());
    }
}

TEST_F(ProfileStoreTest, AnExistingNameInAnyLetterCaseIsNotOverwrittenUnlessAsked)
{
    auto store = openStore();
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(10), false), spSaved);
    const QByteArray saved = ReadTestFile(folder() + QStringLiteral("Beach.xml"));

    // Without overwrite both spellings report spExists, and the file's bytes and the kept quality
    // of 10 stay as first saved.
    EXPECT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(20), false), spExists);
    EXPECT_EQ(store->SaveProfile(QStringLiteral("bEACH"), jpeg(20), false), spExists);
    EXPECT_EQ(ReadTestFile(folder() + QStringLiteral("Beach.xml")), saved);
    EXPECT_EQ(FolderEntries(folder()), QStringList{QStringLiteral("Beach.xml")});
    EXPECT_EQ(qualityOf(*store, QStringLiteral("Beach")), 10);
}

TEST_F(ProfileStoreTest, OverwriteReplacesTheProfileAndItsFile)
{
    auto store = openStore();
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(10), false), spSaved);
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(20), true), spSaved);
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("Beach")});
    EXPECT_EQ(qualityOf(*store, QStringLiteral("Beach")), 20);
    // A new store reads 20 too, so the overwrite reached the file and not just the in-memory list.
    EXPECT_EQ(qualityOf(*openStore(), QStringLiteral("Beach")), 20);
}

TEST_F(ProfileStoreTest, OverwriteInOtherLetterCaseRenamesTheProfileAndItsFile)
{
    auto store = openStore();
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(10), false), spSaved);
    // Afterwards only "beach.xml" is on disk: the old spelling's file does not stay beside the new
    // one.
    ASSERT_EQ(store->SaveProfile(QStringLiteral("beach"), jpeg(30), true), spSaved);
    EXPECT_EQ(FolderEntries(folder()), QStringList{QStringLiteral("beach.xml")});
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("beach")});
    EXPECT_EQ(qualityOf(*store, QStringLiteral("beach")), 30);
    auto reloaded = openStore();
    EXPECT_EQ(namesOf(*reloaded), QStringList{QStringLiteral("beach")});
}

TEST_F(ProfileStoreTest, ListsByNameIgnoringLetterCase)
{
    auto store = openStore();
    // Saved in the order c, A, b; both the saving store and a reloaded one list A, b, c.
    for (const char *name : {"c", "A", "b"})
        ASSERT_EQ(store->SaveProfile(QLatin1String(name), jpeg(50), false), spSaved);
    const QStringList expected{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(namesOf(*store), expected);
    EXPECT_EQ(namesOf(*openStore()), expected);
    // "a" collides with the saved "A".
    EXPECT_EQ(store->SaveProfile(QStringLiteral("a"), jpeg(50), false), spExists);
}

TEST_F(ProfileStoreTest, DeletesByExactNameOnly)
{
    auto store = openStore();
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(10), false), spSaved);
    ASSERT_EQ(store->SaveProfile(QStringLiteral("City"), jpeg(10), false), spSaved);

    // Deleting needs the exact spelling: "beach" leaves "Beach", and an unknown name returns
    // false.
    EXPECT_FALSE(store->DeleteProfile(QStringLiteral("beach")));
    EXPECT_FALSE(store->DeleteProfile(QStringLiteral("Nowhere")));
    EXPECT_TRUE(store->DeleteProfile(QStringLiteral("Beach")));
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("City")});
    EXPECT_EQ(FolderEntries(folder()), QStringList{QStringLiteral("City.xml")});
    EXPECT_FALSE(store->DeleteProfile(QStringLiteral("Beach")));

    // A file removed behind the store's back leaves nothing to keep.
    ASSERT_TRUE(RemovePath(folder() + QStringLiteral("City.xml")));
    // The file is already gone, yet the delete succeeds and drops the entry from the list.
    EXPECT_TRUE(store->DeleteProfile(QStringLiteral("City")));
    EXPECT_EQ(namesOf(*store), QStringList());
}

TEST_F(ProfileStoreTest, RefusedNamesWriteNothingAnywhere)
{
    auto store = openStore();
    // A lone 0xD800 is an unpaired UTF-16 surrogate; 252 letters plus ".xml" make 256 bytes, above
    // the common 255-byte limit on a file name.
    const QString refused[] = {
        QString(), // the store's own rule: ".xml" would be a hidden file without a name
        QStringLiteral("a/b"), QStringLiteral("../escape"), QStringLiteral("a\\b"), QStringLiteral("."),
        QStringLiteral(".."), QStringLiteral("line\nbreak"), QStringLiteral("a") + QChar(0xD800),
        QStringLiteral("a").repeated(252),
    };
    for (const QString &name : refused) {
        SCOPED_TRACE(name.left(20).toStdString());
        // Refused even with overwrite set, and ProfileFileName gives an empty path for the same
        // names.
        EXPECT_EQ(store->SaveProfile(name, jpeg(80), true), spRefused);
        EXPECT_EQ(store->ProfileFileName(name), QString());
    }
    EXPECT_EQ(FolderEntries(folder()), QStringList());
    // The root must hold only the profile folder, which catches a name like "../escape" landing
    // outside it.
    EXPECT_EQ(FolderEntries(root.path()), QStringList{QStringLiteral("profile")});
    EXPECT_EQ(namesOf(*store), QStringList());
}

TEST_F(ProfileStoreTest, LoadingPassesOverFilesThatAreNoProfiles)
{
    ASSERT_EQ(openStore()->SaveProfile(QStringLiteral("Good"), FullProfile(), false), spSaved);
    const QByteArray good = ReadTestFile(folder() + QStringLiteral("Good.xml"));
    QByteArray enormous = good;
    // Valid XML made larger than kMaxProfileFileSize by the whole profile plus eight bytes of
    // comment markers, so only the size limit can reject it.
    enormous.append("<!--" + QByteArray(kMaxProfileFileSize, ' ') + "-->\n");
    // Separate copies, since QByteArray::replace changes the array in place; each replacement
    // changes the file only if FullProfile's saved text contains the searched attribute.
    QByteArray future = good;
    QByteArray outOfRange = good;
    // 2147483648 is one above the largest qint32.
    const std::pair<const char *, QByteArray> files[] = {
        {"Corrupt.xml", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"Truncated.xml", good.left(good.size() / 2)},
        {"Empty.xml", QByteArray()},
        {"Foreign.xml", "<?xml version=\"1.0\"?>\n<Settings version=\"1\"/>\n"},
        {"Future.xml", future.replace("version=\"1\" ", "version=\"2\" ")},
        {"Enormous.xml", enormous},
        {"OutOfRange.xml", outOfRange.replace("Quality=\"93\"", "Quality=\"2147483648\"")},
        // Whole profiles, but not in a file of a profile's name.
        {"Notes.txt", good},
        {"..xml", good},
        {".xml", good},
    };
    for (const auto &[name, content] : files)
        WriteTestFile(folder() + QLatin1String(name), content);
    // A directory with a profile's file name must be passed over as well.
    ASSERT_TRUE(MakeDirectory(folder() + QStringLiteral("Folder.xml")));

    auto store = openStore();
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("Good")});
}

TEST_F(ProfileStoreTest, AFileThatIsNoProfileIsReplacedOnlyWhenAsked)
{
    // A profile of a later version, say, which this store passes over but must not destroy.
    ASSERT_TRUE(MakeDirectory(folder()));
    WriteTestFile(folder() + QStringLiteral("Future.xml"), "<VelmozProfile version=\"2\"/>");
    auto store = openStore();
    ASSERT_EQ(namesOf(*store), QStringList());
    // The name is not listed, yet the file on disk still blocks a save without overwrite.
    EXPECT_EQ(store->SaveProfile(QStringLiteral("Future"), jpeg(10), false), spExists);
    EXPECT_EQ(ReadTestFile(folder() + QStringLiteral("Future.xml")), QByteArray("<VelmozProfile version=\"2\"/>"));
    EXPECT_EQ(store->SaveProfile(QStringLiteral("Future"), jpeg(10), true), spSaved);
    EXPECT_EQ(qualityOf(*openStore(), QStringLiteral("Future")), 10);
}

// A file renamed outside the program loads under its new file name, and deleting by that name
// removes the renamed file.
TEST_F(ProfileStoreTest, AProfileIsNamedAfterItsFile)
{
    ASSERT_EQ(openStore()->SaveProfile(QStringLiteral("Good"), jpeg(40), false), spSaved);
    ASSERT_TRUE(RenamePath(folder() + QStringLiteral("Good.xml"), folder() + QStringLiteral("Renamed.xml")));
    auto store = openStore();
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("Renamed")});
    // The window overwrites and deletes by that name, so it must reach the file.
    EXPECT_TRUE(store->DeleteProfile(QStringLiteral("Renamed")));
    EXPECT_EQ(FolderEntries(folder()), QStringList());
}

TEST_F(ProfileStoreTest, OfFilesNamedAlikeButForLetterCaseTheOneWrittenLastIsTheProfile)
{
    ASSERT_EQ(openStore()->SaveProfile(QStringLiteral("Beach"), jpeg(1), false), spSaved);
    // The store itself never makes such a pair: the second file is written in another folder.
    TProfileStore other;
    ASSERT_TRUE(other.Initialize(root.path() + QStringLiteral("/other")));
    ASSERT_EQ(other.SaveProfile(QStringLiteral("beach"), jpeg(2), false), spSaved);
    ASSERT_TRUE(RenamePath(root.path() + QStringLiteral("/other/beach.xml"), folder() + QStringLiteral("beach.xml")));

    // Beach.xml is dated 100 seconds back and beach.xml 10, so the newer beach.xml with quality 2
    // wins.
    ASSERT_TRUE(SetTimesSecondsAgo(folder() + QStringLiteral("Beach.xml"), 100));
    ASSERT_TRUE(SetTimesSecondsAgo(folder() + QStringLiteral("beach.xml"), 10));
    auto store = openStore();
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("beach")});
    EXPECT_EQ(qualityOf(*store, QStringLiteral("beach")), 2);

    // Now beach.xml is 1000 seconds old, older than Beach.xml, so a reloaded store picks Beach
    // with quality 1.
    ASSERT_TRUE(SetTimesSecondsAgo(folder() + QStringLiteral("beach.xml"), 1000));
    store = openStore();
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("Beach")});
    EXPECT_EQ(qualityOf(*store, QStringLiteral("Beach")), 1);
}

TEST_F(ProfileStoreTest, AFailedWriteKeepsTheOldFileAndProfile)
{
    auto store = openStore();
    ASSERT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(10), false), spSaved);
    const QByteArray saved = ReadTestFile(folder() + QStringLiteral("Beach.xml"));
    {
        // A full disk, as far as this process can tell: the new file cannot be written whole.
        FileSizeLimit limit(64);
        // The three failing saves cover overwriting the same spelling, overwriting in another
        // letter case, and a new name; none leaves a file, and the old file, list and quality stay
        // untouched.
        EXPECT_EQ(store->SaveProfile(QStringLiteral("Beach"), FullProfile(), true), spWriteFailed);
        EXPECT_EQ(store->SaveProfile(QStringLiteral("beach"), FullProfile(), true), spWriteFailed);
        EXPECT_EQ(store->SaveProfile(QStringLiteral("Other"), FullProfile(), false), spWriteFailed);
    }
    EXPECT_EQ(ReadTestFile(folder() + QStringLiteral("Beach.xml")), saved);
    EXPECT_EQ(FolderEntries(folder()), QStringList{QStringLiteral("Beach.xml")});
    EXPECT_EQ(namesOf(*store), QStringList{QStringLiteral("Beach")});
    EXPECT_EQ(qualityOf(*store, QStringLiteral("Beach")), 10);
}

TEST_F(ProfileStoreTest, AFolderThatCannotBeWrittenFailsTheSave)
{
    auto store = openStore();
    // The folder replaced by a regular file: nothing can be created beneath it, even by root.
    ASSERT_EQ(::rmdir(ToNativePath(folder()).constData()), 0);
    WriteTestFile(root.path() + QStringLiteral("/profile"), "not a folder");
    EXPECT_EQ(store->SaveProfile(QStringLiteral("Beach"), jpeg(10), false), spWriteFailed);
    EXPECT_FALSE(store->LoadProfiles());
    // The failed save and load leave the regular file's contents as written.
    EXPECT_EQ(ReadTestFile(root.path() + QStringLiteral("/profile")), QByteArray("not a folder"));
}

TEST_F(ProfileStoreTest, InitializeMakesTheFolderOrFails)
{
    // Before Initialize there is no file name, saving fails and loading fails.
    TProfileStore store;
    EXPECT_EQ(store.ProfileFileName(QStringLiteral("Web")), QString());
    EXPECT_EQ(store.SaveProfile(QStringLiteral("Web"), jpeg(10), false), spWriteFailed);
    EXPECT_FALSE(store.LoadProfiles());

    const QString nested = root.path() + QStringLiteral("/a/b/profile");
    // Missing parent folders are made as well.
    EXPECT_TRUE(store.Initialize(nested));
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_EQ(store.ProfileFileName(QStringLiteral("Web")), nested + QStringLiteral("/Web.xml"));

    WriteTestFile(root.path() + QStringLiteral("/file"), "x");
    EXPECT_FALSE(store.Initialize(root.path() + QStringLiteral("/file/profile")));
    EXPECT_FALSE(store.Initialize(QString()));
    // After a failed Initialize the earlier folder is no longer used: ProfileFileName is empty
    // again.
    EXPECT_EQ(store.ProfileFileName(QStringLiteral("Web")), QString());
}

TEST_F(ProfileStoreTest, AProfileTheFileCannotHoldIsNotWritten)
{
    auto store = openStore();
    TProfile profile = jpeg(10);
    // A format value paired with a JPEG record; the store writes no file and lists nothing.
    profile.Format = TImageFormat(42);
    EXPECT_EQ(store->SaveProfile(QStringLiteral("Odd"), profile, false), spWriteFailed);
    EXPECT_EQ(FolderEntries(folder()), QStringList());
    EXPECT_EQ(namesOf(*store), QStringList());
}

TEST_F(ProfileStoreTest, KeepsRecordsOfItsOwnAndLeavesTheCallersAlone)
{
    auto store = openStore();
    {
        // Records that live on the caller's stack and are gone after the save.
        TCropManualInfo manual{1, 2, 3, 4};
        // The first part is null and the second points at the manual crop record on the stack.
        TCropInfo crop{nullptr, &manual};
        TProfile profile = jpeg(10);
        profile.Name = QStringLiteral("Caller's name");
        // The aliasing constructor with an empty owner: the pointer reaches the stack record but
        // owns and deletes nothing, so it is valid only inside this block.
        profile.CropPointer = std::shared_ptr<const TCropInfo>(std::shared_ptr<void>(), &crop);
        ASSERT_EQ(store->SaveProfile(QStringLiteral("Cropped"), profile, false), spSaved);
        EXPECT_EQ(profile.Name, QStringLiteral("Caller's name"));
    }
    const TProfile *kept = profileNamed(*store, QStringLiteral("Cropped"));
    ASSERT_TRUE(kept && kept->CropPointer && kept->CropPointer->PCropManual);
    // Read after the caller's records are gone: the fourth value given, 4, is still there, so the
    // store holds records of its own; the caller's Name stayed unchanged too.
    EXPECT_EQ(kept->CropPointer->PCropManual->Height, 4);
}

} // namespace
