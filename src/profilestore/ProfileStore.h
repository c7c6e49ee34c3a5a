#pragma once

// The profile store behind libProfileManager.so: one file per profile in the profile folder
// (ProfileFile.h), and in memory every profile of the folder, sorted by name with letter case
// ignored. Names that differ only in letter case name one profile. A name is taken by a profile of
// it in any letter case, and by any file of exactly its file name, profile or not.
//
// Loading passes over every file that is not a whole profile of ours. A file's profile takes its
// name from the file name, whatever name it holds inside, because that is the name the window
// finds the file by. Where two files' names differ only in letter case (copied in from elsewhere,
// or left behind by a rename that could not remove the old file), the one written last is the
// profile.

#include "profilestore/IQxProfileManager.h"

#include <memory>
#include <vector>

class TProfileStore final : public IQxProfileManager {
public:
    bool Initialize(const QString &profileFolder) override;
    void Finalize() override;
    bool LoadProfiles() override;
    TSaveProfileResult SaveProfile(const QString &name, const TProfile &profile, bool overwrite) override;
    bool DeleteProfile(const QString &name) override;
    void GetProfiles(TProfileList &list) override;
    QString ProfileFileName(const QString &name) const override;

private:
    using Profiles = std::vector<std::unique_ptr<TProfile>>;

    // The profile of that name in any letter case.
    Profiles::iterator findIgnoringCase(const QString &name);
    void insertSorted(std::unique_ptr<TProfile> profile);

    QString FFolder; // ends with "/"; empty until initialised
    Profiles FProfiles; // by name, letter case ignored
};
