#pragma once

#include "imaging/io/ImageCodec.h"

// One codec per format folder; each returns its single instance.
const ImageCodec &JpegCodec();
const ImageCodec &PngCodec();
const ImageCodec &GifCodec();
const ImageCodec &TiffCodec();
const ImageCodec &BmpCodec();
const ImageCodec &TgaCodec();
const ImageCodec &PcxCodec();
const ImageCodec &IcoCodec(); // icons and cursors
const ImageCodec &PsdCodec();
const ImageCodec &WebPCodec();
const ImageCodec &PnmCodec();
const ImageCodec &RawCodec();
const ImageCodec &PdfCodec(); // writes documents; PDF files are not read
const ImageCodec &FallbackCodec(); // ImageMagick, for every format the others do not know

// True when the data is a camera RAW file that LibRaw should decode, including the RAW formats
// that are TIFF files by their header (DNG, NEF, CR2 and others).
bool IsCameraRawData(QByteArrayView data);
