#pragma once

#include "util/FileSystem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

// Lists the pictures (or whatever files the filter accepts) of folders: a folder's files sorted by
// name, then, when recursive, each sub-folder the same way in name order. Links to folders are
// followed, but one scan enters a folder (told by device and inode) only once however many paths
// lead to it, so a link back up the tree ends the walk instead of repeating it forever. Cancel is
// asked before every entry, so a scan of any size stops at once.
class FolderScan {
public:
    using NameFilter = std::function<bool(const QString &name)>;
    using CancelCheck = std::function<bool()>;

    FolderScan(NameFilter accept, CancelCheck cancelled);

    // Appends the accepted regular files under the folder to `files`, skipping folders this scan
    // entered before. False when Cancel came; what was found until then stays in `files`.
    [[nodiscard]] bool scan(const QString &folder, bool recursive, QStringList &files);

private:
    // Appends the folder's accepted files and, when asked, its sub-folders, unless it was entered
    // before. False when Cancel came.
    bool list(const QString &folder, QStringList &files, QStringList *subFolders);

    NameFilter accept_;
    CancelCheck cancelled_;
    std::set<FileIdentity> entered_;
};
