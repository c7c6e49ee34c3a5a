#pragma once

// Stateless file, path and text helpers shared by every layer. None of them shows a message or
// keeps state; each returns its answer and the caller decides what to tell the user.
//
// Paths: "/" is the separator these functions add. Where a name is taken apart for its title or
// extension, "\" counts as a separator too, so names typed the Windows way still work. Functions
// that touch the file system split only at "/", because on Linux "\" is an ordinary character of
// a file name.

#include "util/DateTime.h"

#include <QString>
#include <QStringList>

enum TFolderAccess : quint8 {
    faEmptyPath = 0,    // the path is empty after trimming blanks
    faWritable = 1,     // the folder exists and a file could be created in it
    faAccessDenied = 2, // the folder exists but creating a file in it failed
    faNotFound = 3,     // no folder of that path exists
};

// Special folders by their shell numbers.
inline constexpr int kCsidlAppData = 26;    // the user's configuration folder
inline constexpr int kCsidlMyPictures = 39; // the user's pictures folder

// Modes of ShortenText.
inline constexpr quint8 kShortenKeepEnd = 0;
inline constexpr quint8 kShortenKeepStart = 2;

QString AddTrailingSeparator(const QString &Path);
QString RemoveTrailingSeparators(const QString &Path);
bool IsStringInList(const QString &Text, const QStringList &List);

// True when the file exists, is a regular file that we may write (write permission, not on a
// read-only or immutable file system) and no other process holds a lock on it.
bool CanOverwriteFile(const QString &FileName);

// BaseName followed by the first free suffix "_001", "_002", … ("_100", "_1000" from 100 on):
// free means no directory entry Folder + name + Ext exists and that path is not in Reserved.
QString GetUniqueFileName(const QString &Folder, const QString &Ext, const QString &BaseName,
                          qint32 StartIndex, const QStringList &Reserved);

// The file name without folder and extension; empty when the text has no dot or starts with it.
QString ExtractFileTitle(const QString &FileName);

// Probes the folder by creating and deleting a file "0.a@m0" (with more zeros while such a file
// exists, which stays untouched).
TFolderAccess CheckFolderAccess(const QString &Folder);

// True when the folder exists and we may create entries in it: write and search permission for
// our effective ids, on a file system mounted read-write. Unlike CheckFolderAccess it writes
// nothing, so a folder that is merely looked at keeps its modification time.
bool FolderIsWritable(const QString &Folder);

// Creates the file (and its folders), replacing and emptying any file of that name.
bool CreateEmptyFile(const QString &FileName);

// Creates every missing folder of the path. Returns whether the whole path exists afterwards.
// When a level cannot be created it returns false and, if asked, the system's reason.
// A path without any "/" creates nothing and only reports whether it exists.
[[nodiscard]] bool ForceFolders(const QString &Path, QString *ErrorText = nullptr);

QString ExtractKeyName(const QString &Line);
QString ExtractKeyValue(const QString &Line);

// Shortens a text longer than MaxLen bytes of UTF-8 with "...": kShortenKeepEnd keeps the end
// ("..." and the last MaxLen - 3 bytes); every other mode keeps the start (the first MaxLen - 6
// bytes and "..."). A character is never split, so the result may be a few bytes shorter.
QString ShortenText(const QString &Text, qint32 MaxLen, quint8 Mode);

// The folder of the running executable, ending in "/"; empty when it cannot be found.
QString GetAppFolder();

// kCsidlAppData or kCsidlMyPictures, created when missing, ending in "/"; empty for any other
// number or when the system gives no path.
QString GetSpecialFolder(int CSIDL);

// The last-write time as a local date-time; 0 when there is no such file or folder.
TDateTime GetFileModifiedTime(const QString &FileName);
