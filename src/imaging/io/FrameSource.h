#pragma once

#include "imaging/io/ImageCodec.h"

#include <QString>

#include <memory>

// A source file opened once for all of its images: read from disk, its type found and its
// structure parsed once, then its frames or pages handed out by its codec's frame reader. A
// file of thousands of frames read in order so costs one frame's decode per frame, and what the
// file became on disk after it was opened does not matter.
class FrameSource {
public:
    explicit FrameSource(const QString &path);
    ~FrameSource();
    FrameSource(const FrameSource &) = delete;
    FrameSource &operator=(const FrameSource &) = delete;

    const QString &path() const { return path_; }
    // Unknown when the file cannot be read or is of no format we know.
    ImageFileType type() const { return type_; }

    // How many images the file holds: frames of a GIF, pages of a TIFF, 1 for other formats.
    IOResult count(int &count);
    // Loads image options.ImageIndex as LoadImageFile does: the image keeps its write
    // parameters and gets every load-side field afresh, and is left alone when the load fails.
    IOResult read(const ReadOptions &options, WorkImage &image, IOContext &context);

private:
    QString path_;
    ImageFileType type_ = ImageFileType::Unknown;
    IOResult opened_; // why the file cannot be read, when it cannot
    std::unique_ptr<FrameReader> reader_;
};
