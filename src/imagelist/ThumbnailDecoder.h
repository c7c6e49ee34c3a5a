#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"

#include <QImage>
#include <QSize>
#include <QString>

// The size a picture of the given size takes in the box: as large as fits, aspect ratio kept,
// never enlarged.
QSize ThumbnailSize(QSize picture, QSize box);

// Makes the thumbnail of a file, upright, fitted in box: from the camera's embedded thumbnail when
// that is large enough and shows the whole picture, else from the first image of the file decoded
// at the smallest scale its reader offers. Safe to call on any thread; the context aborts it.
// The thumbnail is Format_RGB32, or Format_ARGB32_Premultiplied for a picture with alpha.
IOResult DecodeThumbnail(const QString &path, QSize box, IOContext &context, QImage &thumbnail);
