#pragma once

#include "imaging/io/ImageCodec.h"
#include "records/ConvertRecords.h"

#include <QImage>
#include <QString>

#include <functional>
#include <span>

// Images and checks shared by the imaging tests.

// A deterministic picture with smooth gradients, hard edges and, for formats with alpha, an
// alpha ramp; in any of the work image's formats.
QImage TestPattern(int width, int height, QImage::Format format);

// Reads an image with ImageMagick (Magick++), independently of our readers.
struct IndependentImage {
    bool ok = false;
    QString error;
    int width = 0;
    int height = 0;
    int depth = 0;        // bits per sample as the file stores them
    QString magick;       // ImageMagick's name for the format: "JPEG", "PNG", …
    QImage pixels;        // decoded as ARGB32
};
IndependentImage ReadWithImageMagick(const QString &path);
IndependentImage ReadWithImageMagick(const QByteArray &data);

// Resizes with ImageMagick's resize and the given filter (a Magick::FilterTypes value).
QImage ResizeWithImageMagick(const QImage &image, QSize size, int magickFilter);

// Largest difference of any channel between two images of the same size, after converting both
// to ARGB32; -1 when the sizes differ.
int MaxChannelDifference(const QImage &a, const QImage &b);
// Mean absolute difference over all channels.
double MeanChannelDifference(const QImage &a, const QImage &b);

// Writes with one codec into memory; a failed write fails the calling test.
QByteArray WriteToMemory(const ImageCodec &codec, const WorkImage &image);

// Writes the test pattern, opaque, as a picture file in the format its extension names.
IOResult SaveTestPicture(const QString &path, QSize size);

// Loads a file through our own facade with default options.
IOResult LoadForTest(const QString &path, WorkImage &image, const ReadOptions &options = {});

// A format record as the engine takes it, for the length of one call:
// PrepareFormatParameters(image, AsFormatRecord(jpg)).
inline const TFormatInfo *AsFormatRecord(const TFormatInfo &record)
{
    return &record;
}

// A file made to test what a reader takes from data that cannot hold the picture it claims: read,
// it ends with `status`, salvaged (with a warning) or not.
struct DataBoundCase {
    const char *name;
    QByteArray data;
    IOStatus status;
    bool warned;
};
// Reads each case with `codec` and checks how it ended; `check` looks at every picture read.
void ExpectDataBoundCases(const ImageCodec &codec, std::span<const DataBoundCase> cases,
                          const std::function<void(const QImage &)> &check);

// One image read for a test: how the read ended and what it delivered.
struct ImageRead {
    IOResult result;
    WorkImage image;
};
// Image `index` of `data` read on its own by `codec`, as a fresh load would.
ImageRead ReadImageAlone(const ImageCodec &codec, const QByteArray &data, int index);
// Image `index` read through a reader that stays open across its images.
ImageRead ReadImageThrough(FrameReader &reader, int index, IOContext &context);
