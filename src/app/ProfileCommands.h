#pragma once

#include "records/ConvertRecords.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TmainForm;

// The profile toolbar's commands: the list of stored profiles, applying the one selected to the
// panels, saving the panels as a profile and deleting one. A profile is found by its name,
// never by a list position that a changed store could make point at another.
class ProfileCommands : public QObject {
    Q_OBJECT
public:
    explicit ProfileCommands(TmainForm &window);

    // The save dialog's answer: the name typed, or nothing for Cancel. Tests answer without a dialog.
    std::function<std::optional<QString>()> askProfileName;

    // The panels as a profile of that name: the format, its panel's settings and the resize request.
    TProfile BuildProfile(const QString &name) const;

public slots:
    void FillProfileList();
    void ProfileListChange(int index);
    void ApplyProfile();
    void SaveProfileClick();
    void DeleteProfileClick();

private:
    bool haveStore();
    // The stored profile of that name (letter case ignored), or nullptr.
    const TProfile *findProfile(const QString &name) const;
    void selectName(const QString &name);

    TmainForm &window_;
};
