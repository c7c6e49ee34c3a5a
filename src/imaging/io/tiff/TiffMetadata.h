#pragma once

#include "imaging/io/IOParams.h"

#include <QByteArray>

#include <tiffio.h>

// Metadata of a TIFF page: the EXIF block (the camera's descriptive tags of the page's own
// directory, the EXIF directory and the GPS directory), IPTC (tag 33723), XMP (tag 700), and the
// ImageDescription and DocumentName texts.

// Fills the metadata fields of params from the current directory. data is the whole file, from
// which the descriptive tags and the EXIF and GPS directories are copied into a block of their
// own.
void ReadTiffMetadata(TIFF *tiff, const QByteArray &data, IOParams &params);

// Offsets of the directories an EXIF block became, 0 for each one not written.
struct TiffExifDirectories {
    uint64_t exif = 0;
    uint64_t gps = 0;
};

// Writes the EXIF and GPS directories of an EXIF block, before the page's fields are set
// (libtiff builds one directory at a time). Leaves the handle ready for the page's own directory.
TiffExifDirectories WriteTiffExifDirectories(TIFF *tiff, const QByteArray &exif);

// Sets on the page being written the descriptive tags of the EXIF block's main directory, the
// IPTC, XMP and text fields (the texts win over the block's), and the offsets of the directories
// written before.
void SetTiffMetadataFields(TIFF *tiff, const IOParams &params, const QByteArray &exif,
                           const TiffExifDirectories &directories);
