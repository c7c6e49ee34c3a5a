#pragma once

#include <atomic>
#include <functional>

// Carries the progress callback of one load or save and its abort flag. Codecs call progress()
// many times per file (at least once per few per cent of the rows) and stop with
// IOResult::aborted() as soon as it returns false. The callback may call abort() itself, which is
// how a press of Cancel stops the file operation under way.
class IOContext {
public:
    using ProgressCallback = std::function<void(int percent)>;

    IOContext() = default;
    explicit IOContext(ProgressCallback callback) : callback_(std::move(callback)) {}

    // Reports per cent done (0..100, reported again only when it changes) and answers whether
    // to go on.
    [[nodiscard]] bool progress(int percent);
    // Same, for step done of total steps.
    [[nodiscard]] bool progress(long long done, long long total);

    void abort() { aborting_.store(true, std::memory_order_relaxed); }
    bool aborting() const { return aborting_.load(std::memory_order_relaxed); }
    // Clears the abort flag and the last reported value before the next operation.
    void reset();

private:
    ProgressCallback callback_;
    std::atomic<bool> aborting_{false};
    int lastPercent_ = -1;
};
