#pragma once

#include "engine/JobContext.h"
#include "engine/SourcePrefetch.h"
#include "imaging/io/FrameSource.h"
#include "imaging/io/ImageCodec.h"
#include "records/ConvertRecords.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Reads the sources of one job into its work image: whole pictures from their read ahead when
// there is one, the frames of animations and multi-page files one by one from the file opened
// once for all of them, and tells the user about files that could not be read or were salvaged.
class SourceReader {
public:
    struct Choices {
        // Decode JPEG sources at 1/2, 1/4 or 1/8 of their size when they will be scaled down at
        // least that much anyway.
        bool shrinkOnLoad = true;
        // Read the next sources on worker threads while the current one is processed and written.
        bool decodeAhead = true;
    };
    // A source read whole, or frame by frame (the frames of a GIF, the pages of a TIFF).
    enum class Layout { Picture, Frames };

    SourceReader(JobContext &job, const TConvertInfo &Info, Choices choices);

    // How the job's sources are read when the pipeline runs `steps` on them.
    ReadOptions options(quint8 steps) const;
    // Loads frame options.ImageIndex of source i; false when it was passed over (after the
    // "Can not open file:" message where that applies). Once the first frame is in, the next
    // sources are read ahead. The frames of a source come from the file as framesOf() opened it.
    bool load(int i, Layout layout, const ReadOptions &options);
    // Stops the reads made ahead and lets go of the source whose frames were read.
    void stop();

    // Frames of a GIF or pages of a TIFF (multiFrame set), 1 for any other source. A source of
    // frames is read and parsed here, once, and kept for its frames until the next source.
    int framesOf(const QString &source, bool &multiFrame);

private:
    bool loadNow(const QString &source, const ReadOptions &options);
    bool loadFrame(const QString &source, const ReadOptions &options);
    // Takes the read made ahead when there is one for this source. Waiting for that read breathes
    // like a load, and Cancel stops it.
    bool loadAhead(const QString &source, const ReadOptions &options);
    // Reads sources first, first + 1, ... ahead, as many as the read-ahead takes.
    void readAheadFrom(int first, const ReadOptions &options);
    // False when the load failed.
    bool report(const QString &source, const IOResult &result);
    // The decode-size hint: 1.4 times the size the picture will be resampled to, so the filter
    // still has pixels to work with. None without a resample. Every size the job computes stays that
    // of the full picture.
    std::function<QSize(QSize)> shrinkOnLoadHint(quint8 steps) const;

    JobContext &job_;
    const TConvertInfo &info_;
    Choices choices_;
    SourcePrefetch prefetch_;
    std::unique_ptr<FrameSource> frames_; // the source whose frames are being read
};
