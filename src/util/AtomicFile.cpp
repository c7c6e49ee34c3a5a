#include "util/AtomicFile.h"

#include "util/FileSystem.h"
#include "util/NativePath.h"

#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

constexpr char kTempPrefix[] = ".velmoz-";
constexpr char kTempSuffix[] = ".tmp";
constexpr std::size_t kLongestTempNumber = 13; // digits of 2^64 - 1 in base 36

QString randomTempName(const QString &folder)
{
    const quint64 r = QRandomGenerator::global()->generate64();
    return folder + u'/' + QLatin1String(kTempPrefix) + QString::number(r, 36) + QLatin1String(kTempSuffix);
}

// A name randomTempName makes: the prefix, a 64-bit number in base 36 (1 to 13 of 0-9 and a-z) and
// the suffix.
bool isTempName(const char *name)
{
    const std::string_view text(name), prefix(kTempPrefix), suffix(kTempSuffix);
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
        return false;
    const std::string_view number = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    if (number.size() > kLongestTempNumber)
        return false;
    for (const char c : number)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// Every writer holds a lock on its temporary for as long as it lives, and a killed writer's lock
// goes with it. Where the file system keeps no locks, the flock fails otherwise and the age alone
// decides.
bool lockedByALiveWriter(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// The entry `name` of the folder, when it is a stale temporary of ours: opened without following a
// link, and checked on what was opened, so a name swapped meanwhile is not removed in its place.
void removeIfStale(int folderFd, const char *name, time_t now)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        now - opened.st_mtime >= AtomicFile::kStaleTemporaryAge && !lockedByALiveWriter(fd) &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlinkat(folderFd, name, 0);
    ::close(fd);
}

void removeStaleTemporaries(const QString &folder)
{
    const int folderFd = OpenPath(folder, O_RDONLY | O_DIRECTORY);
    if (folderFd < 0)
        return;
    DIR *dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir))
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && isTempName(entry->d_name))
            removeIfStale(folderFd, entry->d_name, now);
    ::closedir(dir);
}

// True the first time a folder is asked for in this process: one sweep per folder is enough, and
// a folder written to again and again pays for one listing.
bool firstWriteInto(const QString &folder)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    const std::lock_guard lock(mutex);
    if (swept.contains(folder))
        return false;
    swept.insert(folder);
    return true;
}

// The entry at the target path, not followed when it is a link. Only a regular file passes its
// access on to the new one.
bool entryAt(const QString &target, struct stat &status)
{
    return ::lstat(ToNativePath(target).constData(), &status) == 0;
}

// Only the permission bits: set-id bits make no sense on a picture, and on a file whose owner we
// could not keep they would grant more than before.
void setPermissions(int fd, mode_t mode)
{
    ::fchmod(fd, mode & 0777);
}

// Root keeps owner and group; another user keeps the group when it belongs to it. Anything else
// is left as created: it is no reason to fail the write.
void keepOwnerOf(int fd, const struct stat &replaced)
{
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
        ::fchown(fd, uid_t(-1), replaced.st_gid);
}

} // namespace

AtomicFile::AtomicFile(QString targetPath) : target_(std::move(targetPath)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(Error kind, int errorNumber)
{
    error_ = kind;
    errorText_ = SystemErrorText(errorNumber);
    return false;
}

bool AtomicFile::open()
{
    discard();
    error_ = Error::None;
    errorText_.clear();
    const QString folder = folderOf(target_);
    if (!openUnnamed(folder) && !openNamed(folder))
        return false;
    prepareOpened(folder);
    return true;
}

void AtomicFile::prepareOpened(const QString &folder)
{
    // Tells a sweep of another process that this temporary is alive, however long the job pauses.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    if (struct stat created {}; ::fstat(fd_, &created) == 0)
        createdMode_ = created.st_mode;
    // Not readable by more people than the file it replaces, even while it is written.
    struct stat replaced {};
    if (entryAt(target_, replaced) && S_ISREG(replaced.st_mode))
        setPermissions(fd_, replaced.st_mode);
    if (firstWriteInto(folder))
        removeStaleTemporaries(folder);
}

bool AtomicFile::openUnnamed(const QString &folder)
{
    fd_ = OpenPath(folder, O_TMPFILE | O_RDWR, 0666);
    return fd_ >= 0;
}

bool AtomicFile::openNamed(const QString &folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = randomTempName(folder);
        fd_ = OpenPath(candidate, O_CREAT | O_EXCL | O_RDWR, 0666);
        if (fd_ >= 0) {
            namedTemp_ = candidate;
            return true;
        }
        if (errno != EEXIST)
            return fail(Error::CannotCreate, errno);
    }
    return fail(Error::CannotCreate, EEXIST);
}

bool AtomicFile::write(const void *data, std::size_t size)
{
    if (fd_ < 0)
        return fail(Error::WriteFailed, EBADF);
    return WriteAll(fd_, data, size) || fail(Error::WriteFailed, errno);
}

// An unnamed file gets a name through its /proc link; the rename that follows makes it the target.
bool AtomicFile::linkUnnamedTo(QString &linkedPath)
{
    const QByteArray procLink = "/proc/self/fd/" + QByteArray::number(fd_);
    const QString folder = folderOf(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = randomTempName(folder);
        if (::linkat(AT_FDCWD, procLink.constData(), AT_FDCWD, ToNativePath(candidate).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            linkedPath = candidate;
            return true;
        }
        if (errno != EEXIST)
            return fail(Error::WriteFailed, errno);
    }
    return fail(Error::WriteFailed, EEXIST);
}

bool AtomicFile::commit()
{
    if (fd_ < 0)
        return fail(Error::WriteFailed, EBADF);
    // Set before the file gets a name, so that the data never shows with looser permissions.
    struct stat replaced {};
    const bool replacing = entryAt(target_, replaced);
    if (replacing && S_ISREG(replaced.st_mode)) {
        keepOwnerOf(fd_, replaced);
        setPermissions(fd_, replaced.st_mode);
    } else {
        // A new file, whatever the file of the name it was opened for allowed.
        setPermissions(fd_, createdMode_);
    }
    if (replacing && ::fsync(fd_) != 0) {
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    if (namedTemp_.isEmpty()) {
        QString linked;
        if (!linkUnnamedTo(linked)) {
            discard();
            return false;
        }
        namedTemp_ = linked;
    }
    // A descriptor a codec dup()ed and still holds must not keep the finished file locked.
    ::flock(fd_, LOCK_UN);
    if (::close(fd_) != 0) {
        fd_ = -1;
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    fd_ = -1;
    if (!RenamePath(namedTemp_, target_)) {
        const int err = errno;
        discard();
        return fail(Error::WriteFailed, err);
    }
    namedTemp_.clear();
    return true;
}

void AtomicFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!namedTemp_.isEmpty()) {
        RemovePath(namedTemp_);
        namedTemp_.clear();
    }
}
