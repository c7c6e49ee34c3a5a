#include "util/FolderScan.h"

#include "util/NativePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The path of an entry of the folder; only the root "/" ends in a separator.
QString entryPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The folder without trailing separators, "/" itself excepted. Only "/" separates: on Linux "\"
// belongs to the name.
QString withoutTrailingSlashes(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

FolderScan::FolderScan(NameFilter accept, CancelCheck cancelled)
    : accept_(std::move(accept)), cancelled_(std::move(cancelled))
{
}

bool FolderScan::scan(const QString &folder, bool recursive, QStringList &files)
{
    // Folders still to list, the next one last: the order of a depth-first walk without recursion,
    // so that no depth of nesting can exhaust the stack.
    QStringList pending{withoutTrailingSlashes(folder)};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        QStringList subFolders;
        if (!list(current, files, recursive ? &subFolders : nullptr))
            return false;
        subFolders.sort();
        for (auto it = subFolders.crbegin(); it != subFolders.crend(); ++it)
            pending << *it;
    }
    return true;
}

bool FolderScan::list(const QString &folder, QStringList &files, QStringList *subFolders)
{
    if (cancelled_())
        return false;
    DIR *dir = ::opendir(ToNativePath(folder).constData());
    if (!dir)
        return true; // unreadable or gone: nothing to list
    // The identity of the folder actually opened, whichever path led here.
    struct stat status {};
    if (::fstat(::dirfd(dir), &status) != 0 || !entered_.insert(FileIdentity{status.st_dev, status.st_ino}).second) {
        ::closedir(dir);
        return true;
    }
    QStringList found;
    bool complete = true;
    while (const dirent *entry = ::readdir(dir)) {
        if (cancelled_()) {
            complete = false;
            break;
        }
        const QByteArray native(entry->d_name);
        if (native == "." || native == "..")
            continue;
        const QString name = FromNativePath(native);
        unsigned char type = entry->d_type;
        // A link, or a file system that does not tell the type: what the name leads to counts.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target {};
            type = ::fstatat(::dirfd(dir), entry->d_name, &target, 0) != 0 ? DT_UNKNOWN
                   : S_ISDIR(target.st_mode)                             ? DT_DIR
                   : S_ISREG(target.st_mode)                             ? DT_REG
                                                                         : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            if (subFolders)
                *subFolders << entryPath(folder, name);
        } else if (type == DT_REG && accept_(name)) {
            found << entryPath(folder, name);
        }
    }
    ::closedir(dir);
    found.sort();
    files << found;
    return complete;
}
