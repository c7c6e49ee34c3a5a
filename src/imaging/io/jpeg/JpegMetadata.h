#pragma once

#include "imaging/io/jpeg/JpegEncoder.h"

#include <cstdio>
#include <jpeglib.h>

#include <QByteArray>
#include <QList>

// EXIF, XMP and IPTC as JPEG application markers carry them:
//   APP1  "Exif\0\0" + TIFF structure
//   APP1  "http://ns.adobe.com/xap/1.0/\0" + XMP packet
//   APP13 "Photoshop 3.0\0" + image resources, of which 8BIM 0x0404 holds the IPTC stream.

struct JpegMetadata {
    QByteArray exif; // TIFF structure, prefix removed
    QByteArray xmp;
    QByteArray iptc;
};

// Collects the metadata from the markers libjpeg saved while reading the header (APP1 and
// APP13 must have been saved). The first block of each kind wins.
JpegMetadata MetadataFromMarkers(jpeg_saved_marker_ptr markers);

// The markers for a save, in file order; an empty block gives no marker and a block too large
// for one marker is left out.
QList<JpegMarker> MarkersForMetadata(const QByteArray &exif, const QByteArray &xmp, const QByteArray &iptc);
