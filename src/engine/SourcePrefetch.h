#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/ImageCodec.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

// Reads the next sources of a job on worker threads while the current one is processed and
// written, so that decoding overlaps encoding and uses every core. It only reads: whatever a read
// found (a picture, a damaged file) is handed to the job when the job reaches that source, so
// messages still come in the job's order. Animations and multi-page files are left to the job,
// which reads them frame by frame.
//
// It reads further ahead than it decodes at once: while one slow picture (a large progressive
// JPEG can take six times as long as its neighbours) holds the job, the other cores go on with
// the sources after it, in the job's order. A read starts only while the pictures read ahead
// take less than a quarter of the budget, so that full-size pictures are not piled up for a job
// that is slower than its reads anyway.
//
// The pictures read ahead and the one the job holds fit a memory budget: a read whose picture
// would not fit gives up before allocating it, and the job reads that source itself when it
// gets there. So a folder of huge pictures never adds up to several of them in memory at once.
class SourcePrefetch {
public:
    struct Loaded {
        IOResult result;
        WorkImage image;
        qint64 claimedBytes = 0; // what the read took of the budget
    };

    // The memory pictures read ahead and the job's own may take together: room for a few photos
    // of any camera at full size, far under a desktop's memory.
    static constexpr qint64 kMemoryBudget = 512LL * 1024 * 1024;

    explicit SourcePrefetch(qint64 memoryBudget = kMemoryBudget);
    ~SourcePrefetch() { cancel(); }
    SourcePrefetch(const SourcePrefetch &) = delete;
    SourcePrefetch &operator=(const SourcePrefetch &) = delete;

    // How many reads decode at once: one per core.
    static int decoders();
    // How many sources are read ahead at most: enough for the other cores to go on through a read
    // several times slower than the rest. The memory they hold is bounded by the budget.
    static int window() { return 4 * decoders(); }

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
    // Whether a read of `path` was started and not yet taken.
    bool isReading(const QString &path) const;
    // Stops every read under way and waits for them.
    void cancel();

    // The bytes of the picture the job holds now, which count against the budget until the next.
    void holdJobPicture(qint64 bytes);
    // The most the budget held at once so far.
    qint64 peakHeldBytes() const { return budget_->peak(); }

private:
    // The bytes held by the job's picture and the reads ahead, shared with the reading threads.
    class Budget {
    public:
        explicit Budget(qint64 limit) : limit_(limit) {}
        // A read takes bytes for its picture when they fit, and gives them back when it is dropped.
        bool take(qint64 bytes);
        void give(qint64 bytes);
        // A read's bytes become the job's.
        void handOver(qint64 bytes);
        // The job takes bytes whether or not they fit (gives them back when negative).
        void hold(qint64 bytes);
        // The bytes the reads hold, not yet handed over.
        qint64 ahead() const;
        qint64 peak() const;

    private:
        mutable std::mutex mutex_;
        const qint64 limit_;
        qint64 held_ = 0;
        qint64 ahead_ = 0;
        qint64 peak_ = 0;
    };
    // Lets reads decode in the job's order, no more than `decoders()` at once, and only while the
    // reads ahead hold less than `allowance` bytes.
    class Turns {
    public:
        Turns(int decoders, std::shared_ptr<const Budget> budget, qint64 allowance)
            : decoders_(decoders), budget_(std::move(budget)), allowance_(allowance)
        {
        }
        // Puts read number `order` in the queue, on the thread that starts it: the order of the
        // queue must not depend on which worker thread runs first.
        void queue(qint64 order);
        // Waits until the queued read `order` may decode: a decoder is free, no earlier read is
        // waiting and the reads ahead hold less than the allowance. False when the read was
        // aborted meanwhile.
        bool enter(qint64 order, const IOContext &context);
        void leave();
        // Wakes the waiting reads, after some were aborted or the job took a picture.
        void wake();

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        const int decoders_;
        const std::shared_ptr<const Budget> budget_;
        const qint64 allowance_;
        int decoding_ = 0;
        std::set<qint64> waiting_;
    };
    struct Read {
        QString path;
        std::unique_ptr<IOContext> context;
        std::future<std::optional<Loaded>> result;
    };
    Read start(const QString &path, const ReadOptions &options);

    std::shared_ptr<Budget> budget_;
    std::shared_ptr<Turns> turns_;
    qint64 started_ = 0; // reads started so far: the order of the next one
    qint64 jobPictureBytes_ = 0;
    std::deque<Read> reads_; // in the job's order
};
