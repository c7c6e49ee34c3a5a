#pragma once

#include "imaging/io/ImageCodec.h"
#include "imaging/io/tiff/TiffHandle.h"

// Reading TIFF files through libtiff, page by page.

// The pages of one TIFF read through one libtiff handle that stays open between them: the next
// page's directory is read from the one before, so a file read in order costs one directory
// and one page's decode per page. A page before the last one read is found from the first.
class TiffPages final : public FrameReader {
public:
    explicit TiffPages(QByteArray data);

    IOResult count(int &count) override;
    IOResult read(const ReadOptions &options, WorkImage &image, IOContext &context) override;

private:
    IOResult moveTo(int index);

    const QByteArray data_;
    TiffHandle handle_; // over data_
    int count_ = -1;
    int current_ = 0;          // the directory the handle is on; -1 after one it could not read
    bool currentRead_ = false; // that directory's page was read already
};

IOResult CountTiffPages(const QByteArray &data, int &count);
IOResult ReadTiffPage(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context);
