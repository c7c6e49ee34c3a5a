#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/ImageCodec.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

// Reads the next sources of a job on worker threads while the current one is processed and
// written, so that decoding overlaps encoding and uses every core. It only reads: whatever a read
// found (a picture, a damaged file) is handed to the job when the job reaches that source, so
// messages still come in the job's order. Animations and multi-page files are left to the job,
// which reads them frame by frame.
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

    // How many sources are read ahead at most: one per core, which bounds the memory held by
    // pictures waiting for their turn.
    static int window();

    // Makes `paths` (the next sources, in the job's order) the reads under way: reads of other
    // files are abandoned, missing ones started.
    void readAhead(const QStringList &paths, const ReadOptions &options);
    // Called while a read is awaited: lets the caller's user interface breathe and answers whether
    // to go on.
    using GoOn = std::function<bool()>;
    // The longest wait between two calls of GoOn: the engine runs on the user interface's thread,
    // which must breathe at least every 50 ms.
    static constexpr std::chrono::milliseconds kBreath{20};

    // The read of `path`, once it is complete; nothing when none was started for that path or the
    // file was left to the job. While it is awaited, goOn is called every kBreath; once it answers
    // false the read is aborted, and it returns as soon as the codec stops (at its next progress
    // call) with what the read produced: Aborted for a decode it stopped.
    std::optional<Loaded> take(const QString &path, const GoOn &goOn);
    // Stops every read under way and waits for them.
    void cancel();

private:
    struct Read {
        QString path;
        std::unique_ptr<IOContext> context;
        std::future<std::optional<Loaded>> result;
    };
    static Read start(const QString &path, const ReadOptions &options);

    std::deque<Read> reads_; // in the job's order
};
