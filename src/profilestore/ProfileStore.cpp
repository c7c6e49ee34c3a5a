#include "profilestore/ProfileStore.h"

#include "profilestore/ProfileFile.h"
#include "profilestore/ProfileNames.h"
#include "util/AtomicFile.h"
#include "util/FileSystem.h"
#include "util/FolderScan.h"
#include "util/NativePath.h"
#include "util/UnitUtility.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

bool namesEqualIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sortsBefore(const std::unique_ptr<TProfile> &a, const std::unique_ptr<TProfile> &b)
{
    return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
}

// An empty name would make the hidden file ".xml"; the window never asks for one.
bool usableName(const QString &name)
{
    return !name.isEmpty() && !ProfileNameRefusal(name);
}

struct LoadedProfile {
    std::unique_ptr<TProfile> profile;
    timespec modified{};
};

timespec modifiedTime(const QString &path)
{
    struct stat status {};
    if (::stat(ToNativePath(path).constData(), &status) != 0)
        return {};
    return status.st_mtim;
}

// Of two files whose names differ only in letter case, the one written last; on a tie, the name
// that sorts first, so that every load picks the same.
bool wins(const LoadedProfile &candidate, const LoadedProfile &other)
{
    const timespec &a = candidate.modified;
    const timespec &b = other.modified;
    if (a.tv_sec != b.tv_sec || a.tv_nsec != b.tv_nsec)
        return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
    return candidate.profile->Name < other.profile->Name;
}

std::optional<LoadedProfile> loadProfileFile(const QString &path, const QString &name)
{
    QByteArray content;
    if (!ReadWholeFile(path, content, kMaxProfileFileSize))
        return std::nullopt;
    std::optional<TProfile> profile = ProfileFromXml(content);
    if (!profile)
        return std::nullopt;
    profile->Name = name;
    return LoadedProfile{std::make_unique<TProfile>(std::move(*profile)), modifiedTime(path)};
}

} // namespace

bool TProfileStore::Initialize(const QString &profileFolder)
{
    Finalize();
    if (profileFolder.isEmpty())
        return false;
    const QString folder = AddTrailingSeparator(profileFolder);
    if (!ForceFolders(folder))
        return false;
    FFolder = folder;
    return true;
}

void TProfileStore::Finalize()
{
    FProfiles.clear();
    FFolder.clear();
}

bool TProfileStore::LoadProfiles()
{
    FProfiles.clear();
    if (!DirectoryExists(FFolder))
        return false;
    const auto isProfileFile = [](const QString &fileName) {
        return fileName.endsWith(kProfileFileExtension) && usableName(fileName.chopped(kProfileFileExtension.size()));
    };
    QStringList files;
    FolderScan scan(isProfileFile, [] { return false; });
    (void)scan.scan(FFolder, false, files);

    std::vector<LoadedProfile> loaded;
    for (const QString &path : files) {
        const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
        std::optional<LoadedProfile> candidate = loadProfileFile(path, fileName.chopped(kProfileFileExtension.size()));
        if (!candidate)
            continue;
        const auto same = std::find_if(loaded.begin(), loaded.end(), [&](const LoadedProfile &other) {
            return namesEqualIgnoringCase(other.profile->Name, candidate->profile->Name);
        });
        if (same == loaded.end())
            loaded.push_back(std::move(*candidate));
        else if (wins(*candidate, *same))
            *same = std::move(*candidate);
    }
    for (LoadedProfile &profile : loaded)
        FProfiles.push_back(std::move(profile.profile));
    std::sort(FProfiles.begin(), FProfiles.end(), sortsBefore);
    return true;
}

TSaveProfileResult TProfileStore::SaveProfile(const QString &name, const TProfile &profile, bool overwrite)
{
    if (!usableName(name))
        return spRefused;
    if (FFolder.isEmpty())
        return spWriteFailed;
    const QString path = ProfileFileName(name);
    const auto existing = findIgnoringCase(name);
    // A file of the name that is no profile of ours (damaged, or of a later version) is the
    // user's all the same: it is replaced only when asked, like a profile.
    if (!overwrite && (existing != FProfiles.end() || PathEntryExists(path)))
        return spExists;

    TProfile named = profile;
    named.Name = name;
    const QByteArray content = ProfileToXml(named);
    // What the store keeps is what a later load reads from the file, in records of its own; a
    // profile the file cannot hold (a choice out of its range) is not written at all.
    std::optional<TProfile> stored = ProfileFromXml(content);
    if (!stored)
        return spWriteFailed;

    AtomicFile file(path);
    if (!file.open() || !file.write(content.constData(), std::size_t(content.size())) || !file.commit())
        return spWriteFailed;

    if (existing != FProfiles.end()) {
        // Overwriting "Beach" with "beach" renames the profile: its old file goes, unless the file
        // system ignores letter case and both names reach the one file just written. Should the
        // removal fail, the next load still takes the new file, the one written last.
        const QString oldPath = ProfileFileName((*existing)->Name);
        if (oldPath != path && IdentityOf(oldPath) != IdentityOf(path))
            (void)RemovePath(oldPath);
        FProfiles.erase(existing);
    }
    insertSorted(std::make_unique<TProfile>(std::move(*stored)));
    return spSaved;
}

bool TProfileStore::DeleteProfile(const QString &name)
{
    const auto found = std::find_if(FProfiles.begin(), FProfiles.end(),
                                    [&](const std::unique_ptr<TProfile> &profile) { return profile->Name == name; });
    if (found == FProfiles.end())
        return false;
    // A file someone else removed already is no reason to keep the profile.
    if (!RemovePath(ProfileFileName(name)) && errno != ENOENT)
        return false;
    FProfiles.erase(found);
    return true;
}

void TProfileStore::GetProfiles(TProfileList &list)
{
    list.Items.clear();
    list.Items.reserve(qsizetype(FProfiles.size()));
    for (const std::unique_ptr<TProfile> &profile : FProfiles)
        list.Items.append(profile.get());
    list.Count = qint32(list.Items.size());
}

QString TProfileStore::ProfileFileName(const QString &name) const
{
    if (FFolder.isEmpty() || !usableName(name))
        return QString();
    return FFolder + name + kProfileFileExtension;
}

TProfileStore::Profiles::iterator TProfileStore::findIgnoringCase(const QString &name)
{
    return std::find_if(FProfiles.begin(), FProfiles.end(), [&](const std::unique_ptr<TProfile> &profile) {
        return namesEqualIgnoringCase(profile->Name, name);
    });
}

void TProfileStore::insertSorted(std::unique_ptr<TProfile> profile)
{
    const auto at = std::upper_bound(FProfiles.begin(), FProfiles.end(), profile, sortsBefore);
    FProfiles.insert(at, std::move(profile));
}
