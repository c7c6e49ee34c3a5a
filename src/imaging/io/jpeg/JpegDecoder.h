#pragma once

#include "imaging/io/ImageCodec.h"

// Decodes a JPEG file held in memory into image (see ImageCodec::read): grey files to
// Grayscale8, everything else to RGB32, CMYK and YCCK converted to RGB. A damaged file whose
// picture decoded in part comes back with a warning.
IOResult DecodeJpeg(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context);
