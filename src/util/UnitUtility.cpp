/*
 * Path, file and text helpers built on POSIX calls, with names turned into native bytes by
 * ToNativePath or opened through OpenPath. Name splitting treats both "/" and "\" as separators
 * through isNameSeparator, while folder creation splits only at "/". File probes either only
 * inspect (stat, access, lock queries) or create a file exclusively and remove it again.
 * Byte-length text shortening works on UTF-8 and uses isUtf8Continuation to keep every character
 * whole.
 */
#include "util/UnitUtility.h"

#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool isNameSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// UTF-8 continuation bytes have the form 10xxxxxx; for "é", encoded C3 A9, the byte A9 masked with
// C0 gives 80.
bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// True when another open file description holds a lock on the file, by fcntl or by flock.
bool lockedByOthers(int fd)
{
    // Zero-filled, the probe covers the whole file (start 0, length 0); F_OFD_GETLK reports a
    // conflicting lock and leaves l_type at F_UNLCK when there is none.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    // Only EWOULDBLOCK counts as someone else's flock; any other error counts as unlocked, and a
    // lock taken here is released at once so the probe leaves none behind.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

} // namespace

QString AddTrailingSeparator(const QString &Path)
{
    // A trailing "\" counts as well, so "dir\" is returned unchanged; "a" becomes "a/" and an
    // empty path stays empty.
    if (Path.isEmpty() || isNameSeparator(Path.back()))
        return Path;
    return Path + u'/';
}

// Every trailing separator goes: "/a//" becomes "/a" and "/" alone becomes an empty string.
QString RemoveTrailingSeparators(const QString &Path)
{
    qsizetype end = Path.size();
    while (end > 0 && isNameSeparator(Path.at(end - 1)))
        --end;
    return Path.left(end);
}

bool IsStringInList(const QString &Text, const QStringList &List)
{
    return List.contains(Text, Qt::CaseSensitive);
}

bool CanOverwriteFile(const QString &FileName)
{
    struct stat st;
    const QByteArray native = ToNativePath(FileName);
    // stat follows symbolic links, so a link to a regular file passes; folders, devices and
    // missing names give false.
    if (FileName.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A file without any write bit is the user's "read-only" mark; honour it even for root.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)
        return false;
    // Opened read-only, so the probe needs no write access and cannot truncate; failing to open
    // counts as not overwritable.
    const int fd = OpenPath(FileName, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool locked = lockedByOthers(fd);
    ::close(fd);
    return !locked;
}

QString GetUniqueFileName(const QString &Folder, const QString &Ext, const QString &BaseName,
                          qint32 StartIndex, const QStringList &Reserved)
{
    // The loop has no upper bound and returns only the name, without folder or extension; Folder
    // is joined as given, so it must already end in a separator.
    for (qint64 n = StartIndex;; ++n) {
        // The number is padded with zeros to at least three digits: 7 gives "_007", 1234 gives
        // "_1234".
        const QString name = BaseName + u'_' + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
        const QString candidate = Folder + name + Ext;
        if (!PathEntryExists(candidate) && !IsStringInList(candidate, Reserved))
            return name;
    }
}

QString ExtractFileTitle(const QString &FileName)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    // dot 0 or -1 means the text starts with its dot or has none.
    if (dot <= 0)
        return QString();
    qsizetype start = dot;
    // For "/photos/trip.jpg" the dot is at 12 and start stops at 8, giving "trip"; for "/x/.rc"
    // start equals the dot and the title is empty.
    while (start > 0 && !isNameSeparator(FileName.at(start - 1)))
        --start;
    return FileName.mid(start, dot - start);
}

TFolderAccess CheckFolderAccess(const QString &Folder)
{
    qsizetype first = 0;
    qsizetype last = Folder.size();
    // Any character up to and including the space, control characters too, is trimmed from both
    // ends.
    while (first < last && Folder.at(first) <= u' ')
        ++first;
    while (last > first && Folder.at(last - 1) <= u' ')
        --last;
    const QString path = Folder.mid(first, last - first);
    if (path.isEmpty())
        return faEmptyPath;
    if (!DirectoryExists(path))
        return faNotFound;

    QString probe = path + QStringLiteral("/0.a@m0");
    for (;;) {
        // O_EXCL below never opens an existing file, so a name already taken gets another "0"
        // ("…m0" becomes "…m00") instead of being overwritten or removed.
        while (PathEntryExists(probe))
            probe += u'0';
        const int fd = OpenPath(probe, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            RemovePath(probe);
            return faWritable;
        }
        // Another program took the name between our test and the creation: try the next one.
        if (errno != EEXIST)
            return faAccessDenied;
    }
}

bool FolderIsWritable(const QString &Folder)
{
    if (Folder.isEmpty() || !DirectoryExists(Folder))
        return false;
    const QByteArray native = ToNativePath(Folder);
    // AT_EACCESS checks the effective ids, and X_OK is asked because creating an entry also needs
    // search permission.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // The kernel's access() normally refuses writing on a read-only mount already; the mount flag
    // is asked as well so that no file system's own access() answer can hide it.
    struct statvfs fs;
    // When statvfs itself fails, the answer rests on the access check alone.
    return ::statvfs(native.constData(), &fs) != 0 || (fs.f_flag & ST_RDONLY) == 0;
}

bool CreateEmptyFile(const QString &FileName)
{
    // Only "/" separates here; slash 0 ("/name") means the root, which is not created.
    const qsizetype slash = FileName.lastIndexOf(u'/');
    if (slash > 0) {
        const QString folder = FileName.left(slash);
        if (!DirectoryExists(folder) && !ForceFolders(folder))
            return false;
    }
    // O_TRUNC empties a file that already exists.
    const int fd = OpenPath(FileName, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool ForceFolders(const QString &Path, QString *ErrorText)
{
    if (ErrorText)
        ErrorText->clear();
    const qsizetype n = Path.size();
    if (!Path.contains(u'/'))
        return DirectoryExists(Path);

    // The root is taken as existing: "/" (any run of leading slashes), or "//server/share/".
    qsizetype pos = 0;
    // For "//server/share/x" pos starts at 2 and skips "server/" and "share/", so creation begins
    // at "x"; "///x" takes the other branch as a plain root.
    if (Path.startsWith(QStringLiteral("//")) && n > 2 && Path.at(2) != u'/') {
        pos = 2;
        for (int part = 0; part < 2 && pos < n; ++part) {
            while (pos < n && Path.at(pos) != u'/')
                ++pos;
            if (pos < n)
                ++pos;
        }
    } else {
        while (pos < n && Path.at(pos) == u'/')
            ++pos;
    }

    while (pos < n) {
        qsizetype end = pos;
        while (end < n && Path.at(end) != u'/')
            ++end;
        const QString prefix = Path.left(end);
        // end equal to pos is an empty component, as in "a//b", and is skipped; for "/a/b" the
        // prefixes tried are "/a" and then "/a/b".
        if (end > pos && !DirectoryExists(prefix) && !MakeDirectory(prefix)) {
            // errno is saved at once, because DirectoryExists below may change it.
            const int err = errno;
            // A concurrent creator is no failure.
            if (!(err == EEXIST && DirectoryExists(prefix))) {
                if (ErrorText)
                    *ErrorText = SystemErrorText(err);
                return false;
            }
        }
        pos = end + 1;
    }
    // The final check also catches a path whose last level is an existing non-folder.
    return DirectoryExists(Path);
}

QString ExtractKeyName(const QString &Line)
{
    // Only the first "=" splits: "a=b=c" gives the name "a" and the value "b=c"; a line without
    // "=" is all name with an empty value.
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

QString ExtractKeyValue(const QString &Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

QString ShortenText(const QString &Text, qint32 MaxLen, quint8 Mode)
{
    const QByteArray bytes = Text.toUtf8();
    // A MaxLen below 3 leaves the text unchanged however long it is.
    if (MaxLen < 3 || bytes.size() <= MaxLen)
        return Text;
    const QString ellipsis = QStringLiteral("...");
    if (Mode == kShortenKeepEnd) {
        // For 20 bytes and MaxLen 10, start is 13: the last 7 bytes follow "...", moved forward
        // past continuation bytes so the result begins on a character.
        qsizetype start = bytes.size() - (MaxLen - 3);
        while (start < bytes.size() && isUtf8Continuation(bytes.at(start)))
            ++start;
        return ellipsis + QString::fromUtf8(bytes.mid(start));
    }
    // bytes.at(keep) is the first byte dropped; when it continues a character, keep backs off so
    // that character is dropped whole. A MaxLen of 3 to 6 keeps nothing but "...".
    qsizetype keep = qMax<qsizetype>(0, MaxLen - 6);
    while (keep > 0 && isUtf8Continuation(bytes.at(keep)))
        --keep;
    return QString::fromUtf8(bytes.left(keep)) + ellipsis;
}

QString GetAppFolder()
{
    QByteArray buffer(4096, '\0');
    const ssize_t len = ::readlink("/proc/self/exe", buffer.data(), size_t(buffer.size()));
    // readlink adds no terminator, and a length filling the whole buffer may be truncated, so that
    // case also gives an empty result.
    if (len <= 0 || len >= buffer.size())
        return QString();
    buffer.truncate(len);
    const QString exe = FromNativePath(buffer);
    const qsizetype slash = exe.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    // An executable directly in the root gives "/"; "/usr/bin/app" gives "/usr/bin/".
    return AddTrailingSeparator(exe.left(slash == 0 ? 1 : slash));
}

QString GetSpecialFolder(int CSIDL)
{
    QString path;
    // Any other number leaves path empty, and the function returns empty.
    if (CSIDL == kCsidlAppData)
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    else if (CSIDL == kCsidlMyPictures)
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (path.isEmpty())
        return QString();
    if (!DirectoryExists(path) && !ForceFolders(path))
        return QString();
    return AddTrailingSeparator(path);
}

TDateTime GetFileModifiedTime(const QString &FileName)
{
    struct stat st;
    const QByteArray native = ToNativePath(FileName);
    // lstat is tried when stat fails, so a dangling symbolic link gives the link's own time.
    if (FileName.isEmpty() || (::stat(native.constData(), &st) != 0 && ::lstat(native.constData(), &st) != 0))
        return 0;
    // Nanoseconds are truncated to whole milliseconds: 10 s and 999999999 ns give 10999 ms.
    const qint64 msecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return DateTimeFromQDateTime(QDateTime::fromMSecsSinceEpoch(msecs));
}
