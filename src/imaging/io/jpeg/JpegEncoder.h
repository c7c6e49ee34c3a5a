#pragma once

#include "imaging/io/ByteSink.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOParams.h"
#include "imaging/io/IOResult.h"

#include <QByteArray>
#include <QImage>
#include <QList>

// One application marker written after the JFIF header: its code (JPEG_APP0 + n) and payload.
struct JpegMarker {
    int code = 0;
    QByteArray payload;
};

struct JpegEncodeSettings {
    JpegWriteParams jpeg;
    double dpiX = 0; // stored as JFIF density in dots per inch when > 0
    double dpiY = 0;
    QList<JpegMarker> markers; // in file order; each payload must fit one marker
};

// The largest payload of one marker segment (its 16-bit length counts itself).
inline constexpr int kMaxJpegMarkerPayload = 65533;

// Encodes image as a baseline or progressive JFIF file into sink. Grayscale8 and images whose
// palette holds only greys give a 1-component file, everything else 3-component YCbCr with any
// alpha dropped.
IOResult EncodeJpeg(const QImage &image, const JpegEncodeSettings &settings, ByteSink &sink, IOContext &context);

// The same encoder for small in-memory uses such as EXIF thumbnails; empty on failure.
QByteArray EncodeJpegBytes(const QImage &image, int quality);
