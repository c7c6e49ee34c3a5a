#pragma once

#include "imaging/io/IOParams.h"

#include <QByteArray>

#include <tiffio.h>

// Metadata of a TIFF page: the EXIF directory, IPTC (tag 33723), XMP (tag 700), and the
// ImageDescription and DocumentName texts.

// Fills the metadata fields of params from the current directory. data is the whole file, from
// which the EXIF directory is copied into a block of its own.
void ReadTiffMetadata(TIFF *tiff, const QByteArray &data, IOParams &params);

// Writes params' EXIF block as an EXIF directory of its own, before the page's fields are set
// (libtiff builds one directory at a time). Returns the directory's offset, 0 when none was
// written. Leaves the handle ready for the page's own directory.
uint64_t WriteTiffExifDirectory(TIFF *tiff, const QByteArray &exif);

// Sets the IPTC, XMP and text fields of the page being written, and the EXIF directory's
// offset when not 0.
void SetTiffMetadataFields(TIFF *tiff, const IOParams &params, uint64_t exifOffset);
