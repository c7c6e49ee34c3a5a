#pragma once

#include <QString>

#include <optional>

// The program's own name, version and addresses, from "data/const.dat" in the program folder.
// Every field starts empty and stays so when the file does not give its key; the last three are
// never filled from the file.
struct TProgramInfo {
    QString AppName;
    QString AppVerName;
    QString VersionInfo;
    QString VersionBuild;
    QString AppCopyright;
    QString AppPublisher;
    QString AppHelpURL;
    QString AppPublisherURL;
    QString AppSupportURL;
    QString AppUpdatesURL;
    QString SupportMail;
    QString FeedbackURL;
    QString DownloadFAQUR;
    QString FAQUR;
};

// Reads programFolder + "data/const.dat" (programFolder ends in "/"): UTF-8 lines of
// key "=" value. The key is the text before the first "=" and the value everything after it,
// neither trimmed. Keys match the field names exactly, letter case included, and a later line
// wins. Sections are not tracked: the "[Settings]" line, like any other line, counts only when its
// key is a field name.
// Shows nothing: on failure it returns nothing and, when asked, the message for the user (a
// missing file, or one that cannot be read or is larger than 64 KiB).
std::optional<TProgramInfo> LoadProgramData(const QString &programFolder, QString *error);
