#pragma once

#include "imaging/io/ImageCodec.h"

#include <QList>
#include <QString>

// The table of codecs, the one place that knows which formats exist. Loads pick a codec by the
// file's content, saves by the output name's extension, folder scans by the names the codecs
// declare; tests walk the whole table so that a new codec is tested the day it arrives.
QList<const ImageCodec *> AllCodecs();
const ImageCodec *CodecForType(ImageFileType type);
// The writer for an extension without its dot ("jpg", "TIF", "jpeg"…), or nullptr.
const ImageCodec *WriterForExtension(const QString &extension);

// The file type by content (magic bytes and header sanity), never by name: the type of the first
// signature in the table whose probe claims the file.
ImageFileType DetectImageFileType(const QByteArray &data);

// Whether a folder scan gathers the file: the extension of its name part (after the last "/",
// "\" or ":") is one a codec declares for scans, compared without regard to ASCII case.
bool IsSupportedImageFile(const QString &FileName);
// The same question for one codec.
bool CodecScansFile(const ImageCodec &codec, const QString &FileName);
