#pragma once

#include "imaging/io/ImageCodec.h"

#include <QList>
#include <QString>

// The table of codecs. Loads pick a codec by the file's content, saves by the output name's
// extension; tests walk the whole table so that a new codec is tested the day it arrives.
const ImageCodec *CodecForType(ImageFileType type);
// The writer for an extension without its dot ("jpg", "TIF", "jpeg"…), or nullptr.
const ImageCodec *WriterForExtension(const QString &extension);
QList<const ImageCodec *> AllCodecs();

// The file type by content (magic bytes and header sanity), never by name.
ImageFileType DetectImageFileType(const QByteArray &data);
