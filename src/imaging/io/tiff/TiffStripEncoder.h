#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/tiff/SampleRows.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

// Compresses a whole bitmap with one of libtiff's encoders and returns the bare compressed
// data, as a single strip of a TIFF written in memory. Other containers (PDF image streams)
// use the same CCITT and LZW codings as TIFF strips.
struct StripEncoding {
    uint16_t compression = 1;    // libtiff's COMPRESSION_* code
    uint32_t group3Options = 0;  // for CCITT group 3
    bool invertBits = false;     // for bilevel rows
};

IOResult EncodeAsTiffStrip(const QImage &bitmap, SampleLayout layout, const StripEncoding &encoding, IOContext &context,
                           QByteArray &strip);
