#pragma once

// The work image's input and output: what the engine calls to load a source and to save an
// output. Loads pick the codec by the file's first and last bytes, then read the whole file once;
// saves pick the writer by the output name's extension and write through a temporary file, so an
// output appears whole or not at all and a file it was to replace survives a failed or aborted
// save.

#include "imaging/io/ImageCodec.h"

#include <QString>

#include <functional>
#include <memory>

// The largest source file read. Anything larger is refused as "cannot open".
inline constexpr qint64 kMaxSourceFileSize = 2LL * 1024 * 1024 * 1024;

// Reads a source whole, once its first and last bytes show a type a codec reads (`type`, when
// given): a file no codec claims is refused as "cannot open" after those few bytes, as is one
// larger than kMaxSourceFileSize before any is read.
IOResult ReadSourceFile(const QString &path, QByteArray &data, ImageFileType *type = nullptr);
// The type from the file's first and last bytes alone; CannotOpen for a file no codec claims.
IOResult DetectFileType(const QString &path, ImageFileType &type);
// Frames of a GIF, pages of a TIFF, 1 for any other readable file.
IOResult CountImages(const QString &path, int &count);

IOResult LoadImageFile(const QString &path, const ReadOptions &options, WorkImage &image, IOContext &context);
IOResult LoadImageData(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context);
// Runs `decode` on a fresh image that keeps image's write parameters and starts every load-side
// field afresh; only a decode that delivers a picture replaces image, tagged with `type`.
IOResult LoadIntoWorkImage(ImageFileType type, WorkImage &image, const std::function<IOResult(WorkImage &)> &decode);

IOResult SaveImageFile(const QString &path, const WorkImage &image, IOContext &context);

// One multi-page TIFF, animated GIF or PDF, written page by page into a temporary file and
// made the named file by finish(); destroyed unfinished, it leaves nothing behind.
class DocumentFile {
public:
    ~DocumentFile();
    // CannotCreate when the folder does not take the file; Failed for an extension that does not
    // hold pages.
    static IOResult create(const QString &path, const IOParams &params, std::unique_ptr<DocumentFile> &document);
    IOResult addPage(const WorkImage &image, IOContext &context);
    int pageCount() const { return pages_; }
    // Completes the file with the pages added so far and moves it into place: the path it was
    // created for, or `path` when one is given.
    IOResult finish(IOContext &context, const QString &path = QString());

private:
    DocumentFile();
    struct Parts;
    std::unique_ptr<Parts> parts_;
    int pages_ = 0;
};
