#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOParams.h"
#include "imaging/io/IOResult.h"

#include <QByteArray>
#include <QImage>

// An image XObject's stream: the dictionary entries that describe it (without /Length) and its
// encoded data.
struct PdfImageStream {
    QByteArray dictionary;
    QByteArray data;
};

// Encodes bitmap with the compression of params (PdfCompression codes): grey and bilevel as
// DeviceGray, palettes as Indexed, everything else as DeviceRGB; alpha is dropped.
IOResult EncodePdfImage(const QImage &bitmap, const PdfWriteParams &params, IOContext &context, PdfImageStream &stream);
