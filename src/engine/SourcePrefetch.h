#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/ImageCodec.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>

// Reads the next source of a job on a worker thread while the current one is processed and
// written, so that decoding overlaps encoding. It only reads: whatever the read found (a picture,
// a damaged file) is handed to the job when the job reaches that source, so messages still come
// in the job's order. Animations and multi-page files are left to the job, which reads them
// frame by frame.
class SourcePrefetch {
public:
    struct Loaded {
        IOResult result;
        WorkImage image;
    };

    SourcePrefetch() = default;
    ~SourcePrefetch() { cancel(); }
    SourcePrefetch(const SourcePrefetch &) = delete;
    SourcePrefetch &operator=(const SourcePrefetch &) = delete;

    // Starts reading `path`; a read still running is abandoned first.
    void start(const QString &path, const ReadOptions &options);
    // The read of `path`, once it is complete; nothing when none was started for that path or the
    // file was left to the job.
    std::optional<Loaded> take(const QString &path);
    // Stops a read under way and waits for it.
    void cancel();

private:
    QString path_;
    std::unique_ptr<IOContext> context_;
    std::future<std::optional<Loaded>> read_;
};
