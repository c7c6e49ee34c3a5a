/*
 * Copies or clears, field by field, only what a load fills in. The per-format write parameters and
 * UpdateExifThumbnail are left as they were.
 */
#include "imaging/io/IOParams.h"

void CopyLoadedInfo(IOParams &into, const IOParams &from)
{
    into.FileType = from.FileType;
    into.OriginalWidth = from.OriginalWidth;
    into.OriginalHeight = from.OriginalHeight;
    into.ReducedOnLoad = from.ReducedOnLoad;
    into.BitsPerSample = from.BitsPerSample;
    into.SamplesPerPixel = from.SamplesPerPixel;
    into.ImageCount = from.ImageCount;
    into.GifDelayTime = from.GifDelayTime;
    into.DpiX = from.DpiX;
    into.DpiY = from.DpiY;
    into.Exif = from.Exif;
    into.Iptc = from.Iptc;
    into.Xmp = from.Xmp;
    into.TiffDocumentName = from.TiffDocumentName;
    into.TiffImageDescription = from.TiffImageDescription;
}

void ResetLoadedInfo(IOParams &params)
{
    // Copying from a default-built IOParams resets exactly the fields CopyLoadedInfo lists, for
    // example BitsPerSample back to 8 and DpiX back to 0.
    CopyLoadedInfo(params, IOParams{});
}
