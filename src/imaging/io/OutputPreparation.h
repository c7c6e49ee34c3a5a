#pragma once

// Turns a job's format option record into the work image's write parameters and colour depth,
// right before the save. The engine runs this as the last step of its pipeline.

#include "imaging/io/WorkImage.h"
#include "records/ConvertRecords.h"

#include <QString>

// The extension of an output format without its dot ("jpg" … "ico"); empty for any other value.
QString GetFormatExt(quint8 Format);

// Clears the EXIF block, the XMP packet and the TIFF description texts.
void StripMetadata(WorkImage &image);

// The two columns of colour-mode codes: formats without alpha (BMP, TIFF, PCX) and formats with
// alpha (PNG, TGA).
enum class ColorModeColumn { WithoutAlpha, WithAlpha };

// Applies colour-mode code `code` of the column to the bitmap and sets BitsPerSample and
// SamplesPerPixel to what the written file will hold. Codes outside the column change nothing.
void ApplyColorMode(WorkImage &image, qint32 code, ColorModeColumn column);

// The icon entry table for a picture of `size`: one 32-bit entry per size in Sizes (or, with
// SizesFromImage, 16 and every standard size the picture reaches in width or height), largest
// first, and the same sizes again at 8 bits with AddPalettized.
IcoWriteParams IconEntries(const TIcoFormatInfo &info, QSize size);

// Everything a format's record asks for before a save: alpha merged onto white where the format
// has no alpha, the write parameters, the colour mode and the metadata choices. Does nothing when
// formatInfo is null.
void PrepareFormatParameters(WorkImage &image, const TFormatInfo *formatInfo);
