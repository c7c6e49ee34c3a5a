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

// The most of a file's start and end any signature looks at: detection reads no more than this,
// whatever the file's size.
struct SignatureWindow {
    qsizetype head = 0;
    qsizetype tail = 0;
};
SignatureWindow DetectionWindow();
// The same detection from a file's first DetectionWindow().head bytes and its last .tail bytes
// (each shorter for a shorter file).
ImageFileType DetectImageFileType(QByteArrayView head, QByteArrayView tail);

// Whether a folder scan gathers the file: the extension of its name part (after the last "/",
// "\" or ":") is one a codec declares for scans, compared without regard to ASCII case.
bool IsSupportedImageFile(const QString &FileName);
// The same question for one codec.
bool CodecScansFile(const ImageCodec &codec, const QString &FileName);
