#pragma once

#include "imaging/io/ByteSink.h"
#include "imaging/io/FileSignature.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/ImageFileType.h"
#include "imaging/io/WorkImage.h"

#include <QByteArray>
#include <QSize>

#include <functional>
#include <memory>
#include <span>

// How to read one image of a file.
struct ReadOptions {
    int ImageIndex = 0; // the frame of a GIF or the page of a TIFF
    // When not empty, a reader that can decode at a reduced scale (JPEG at 1/2, 1/4, 1/8) may
    // deliver a bitmap no smaller than this in both sides; Params.OriginalWidth/Height stay the
    // file's own size.
    QSize MinimumSize;
    // When set, asked once the header is read, with the picture's full upright size, for the
    // minimum size in place of MinimumSize: the caller can size the hint by the picture.
    std::function<QSize(QSize fullSize)> MinimumSizeFor;
    // Turn the picture upright as its EXIF orientation says, and mark the kept EXIF upright.
    bool ApplyExifOrientation = true;
    // Camera RAW decoding: the camera's white balance, and the quick (bilinear) interpolation.
    bool RawUseCameraWB = true;
    bool RawQuickInterpolate = false;
};

// A file of many pages or frames written one at a time: a multi-page TIFF, an animated GIF or a
// PDF document. finish() completes a valid file with the pages added so far, also after an
// error of a later page.
class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;
    virtual IOResult addPage(const WorkImage &image, IOContext &context) = 0;
    virtual IOResult finish(IOContext &context) = 0;
};

// The images of one file held in memory, read one after another: the frames of a GIF, the pages
// of a TIFF. The reader keeps what it has parsed between reads, so a file read in order costs
// one image's decode per image however many come before it; an image before the last one read
// may cost a fresh start from the first.
class FrameReader {
public:
    virtual ~FrameReader() = default;
    // How many images the file holds, as ImageCodec::imageCount says.
    virtual IOResult count(int &count) = 0;
    // Decodes image options.ImageIndex as ImageCodec::read does.
    virtual IOResult read(const ReadOptions &options, WorkImage &image, IOContext &context) = 0;
};

// The file names a codec goes by, in lower case and without the dot.
struct CodecExtensions {
    // The names a folder scan gathers for this codec to read.
    std::span<const char *const> scanned;
    // The name its outputs get, then the other names a save accepts for it ("jpg", then "jpeg"
    // and "jpe"); empty for a codec that writes nothing.
    std::span<const char *const> written;
};

// One file format: a reader, and for the formats we write, a writer. Every codec works on the
// whole file held in memory, so no reader can be surprised by a file that changes underneath it.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // The kinds of file the codec claims by content, tried in this order; the first is its own
    // type. The codec table walks these to detect a file's type.
    virtual std::span<const FileSignature> signatures() const = 0;
    virtual CodecExtensions extensions() const = 0;

    ImageFileType type() const { return signatures().front().type; }

    // How many images the file holds: frames of a GIF, pages of a TIFF; 1 for other formats.
    virtual IOResult imageCount(const QByteArray &data, int &count) const;
    // Decodes image options.ImageIndex into image.Bitmap and fills the load part of image.Params
    // (write parameters are left as they are). Must check the size against the pixel budget
    // before allocating, call context.progress() as it goes, and never crash or hang on bad data.
    virtual IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image,
                          IOContext &context) const = 0;

    // A reader of the file's images that keeps `data` and what it parsed from one image to the
    // next. The default serves each image with imageCount() and read(), which suits the formats
    // of a single picture; the formats of many override it.
    virtual std::unique_ptr<FrameReader> openFrames(QByteArray data) const;

    virtual bool canWrite() const { return false; }
    virtual IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const;

    // A writer of many pages into sink, for the formats that hold them (TIFF, GIF, PDF); nullptr
    // for the others. The pages take their write parameters from params, read when the document
    // starts and, per page, from each image's own Params.
    virtual std::unique_ptr<DocumentWriter> createDocument(ByteSink &sink, const IOParams &params) const;
};
