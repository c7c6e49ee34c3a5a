#include "imaging/io/IOParams.h"

void ResetLoadedInfo(IOParams &params)
{
    const IOParams fresh;
    params.FileType = fresh.FileType;
    params.OriginalWidth = fresh.OriginalWidth;
    params.OriginalHeight = fresh.OriginalHeight;
    params.ReducedOnLoad = fresh.ReducedOnLoad;
    params.BitsPerSample = fresh.BitsPerSample;
    params.SamplesPerPixel = fresh.SamplesPerPixel;
    params.ImageCount = fresh.ImageCount;
    params.GifDelayTime = fresh.GifDelayTime;
    params.DpiX = fresh.DpiX;
    params.DpiY = fresh.DpiY;
    params.Exif.clear();
    params.Iptc.clear();
    params.Xmp.clear();
    params.TiffDocumentName.clear();
    params.TiffImageDescription.clear();
}
