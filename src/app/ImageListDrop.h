#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// The local files of a "text/uri-list" drop that the list can take, in drop order. Names keep
// every byte however long they are, also when they are not UTF-8 (see util/NativePath.h); remote
// URLs are passed over; a folder counts only when its own name ends in a readable extension
// (imaging/io/CodecRegistry.h: IsSupportedImageFile).
QStringList DroppedImageFiles(const QMimeData &data);
