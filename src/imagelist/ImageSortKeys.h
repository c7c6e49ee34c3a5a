#pragma once

#include "imagelist/ImageListManager.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What an image list sort compares of one entry, read once before the sort: a comparison that
// looked the file up every time would be slow and, with files changing meanwhile, inconsistent.
struct ImageSortKey {
    QString name; // the file name without folder, ASCII letters lower-cased
    QString type; // by type: the extension with its dot, case kept; otherwise empty
    // By date: the last-modified local time in whole seconds; by size: the size in bytes;
    // otherwise 0. None when the file is gone.
    std::optional<qint64> value;
};

std::vector<ImageSortKey> ImageSortKeys(const QStringList &files, TSortMode mode);

// Negative when a goes before b, positive when after, 0 for a tie. The key decides in the asked
// direction, then the name. Entries whose file is gone go after all others in either direction,
// by name among themselves, so the order stays well defined however many files vanished.
int CompareSortKeys(const ImageSortKey &a, const ImageSortKey &b, bool ascend);
