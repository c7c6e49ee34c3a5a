#include "engine/SourcePrefetch.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/PixelBudget.h"

#include <algorithm>
#include <thread>
#include <utility>

bool SourcePrefetch::Budget::take(qint64 bytes)
{
    const std::lock_guard lock(mutex_);
    if (held_ + bytes > limit_)
        return false;
    held_ += bytes;
    ahead_ += bytes;
    peak_ = std::max(peak_, held_);
    return true;
}

void SourcePrefetch::Budget::give(qint64 bytes)
{
    const std::lock_guard lock(mutex_);
    held_ -= bytes;
    ahead_ -= bytes;
}

void SourcePrefetch::Budget::handOver(qint64 bytes)
{
    const std::lock_guard lock(mutex_);
    ahead_ -= bytes;
}

void SourcePrefetch::Budget::hold(qint64 bytes)
{
    const std::lock_guard lock(mutex_);
    held_ += bytes;
    peak_ = std::max(peak_, held_);
}

qint64 SourcePrefetch::Budget::ahead() const
{
    const std::lock_guard lock(mutex_);
    return ahead_;
}

qint64 SourcePrefetch::Budget::peak() const
{
    const std::lock_guard lock(mutex_);
    return peak_;
}

void SourcePrefetch::Turns::queue(qint64 order)
{
    const std::lock_guard lock(mutex_);
    waiting_.insert(order);
}

bool SourcePrefetch::Turns::enter(qint64 order, const IOContext &context)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return context.aborting() ||
               (decoding_ < decoders_ && *waiting_.begin() == order && budget_->ahead() < allowance_);
    });
    waiting_.erase(order);
    if (context.aborting()) {
        changed_.notify_all(); // the read after this one may be next
        return false;
    }
    ++decoding_;
    changed_.notify_all(); // another decoder may be free for the next read
    return true;
}

void SourcePrefetch::Turns::leave()
{
    {
        const std::lock_guard lock(mutex_);
        --decoding_;
    }
    changed_.notify_all();
}

void SourcePrefetch::Turns::wake()
{
    // Taking the lock orders this after any waiter's check of its abort flag.
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

SourcePrefetch::SourcePrefetch(qint64 memoryBudget)
    : budget_(std::make_shared<Budget>(memoryBudget)),
      turns_(std::make_shared<Turns>(decoders(), budget_, memoryBudget / 4))
{
}

void SourcePrefetch::holdJobPicture(qint64 bytes)
{
    // The job's picture is held whether or not it fits: the job reads it anyway.
    budget_->hold(bytes - jobPictureBytes_);
    jobPictureBytes_ = bytes;
}

int SourcePrefetch::decoders()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

SourcePrefetch::Read SourcePrefetch::start(const QString &path, const ReadOptions &options)
{
    Read read;
    read.path = path;
    read.context = std::make_unique<IOContext>();
    const qint64 order = started_++;
    turns_->queue(order);
    read.result = std::async(std::launch::async, [path, options, context = read.context.get(), budget = budget_,
                                                  turns = turns_, order]() -> std::optional<Loaded> {
        // Not even the file is read before the turn: a read waiting for it holds no memory.
        if (!turns->enter(order, *context))
            return std::nullopt;
        const struct Leave {
            Turns &turns;
            ~Leave() { turns.leave(); }
        } leave{*turns};
        QByteArray data;
        ImageFileType type = ImageFileType::Unknown;
        if (!ReadSourceFile(path, data, &type).ok())
            return std::nullopt; // the job reads it again and reports why
        if (type == ImageFileType::Gif || type == ImageFileType::Tiff)
            return std::nullopt;
        Loaded loaded;
        bool overBudget = false;
        {
            // A reader may weigh more than one picture (a canvas, then a frame): the read holds
            // the largest.
            const PictureMemoryClaim claim([&](qint64 bytes) {
                if (bytes <= loaded.claimedBytes)
                    return true;
                overBudget = !budget->take(bytes - loaded.claimedBytes);
                if (!overBudget)
                    loaded.claimedBytes = bytes;
                return !overBudget;
            });
            loaded.result = LoadImageData(data, options, loaded.image, *context);
        }
        if (overBudget || !loaded.result.ok()) {
            budget->give(std::exchange(loaded.claimedBytes, 0));
            if (overBudget)
                return std::nullopt; // left to the job, once the pictures before it are gone
        }
        return loaded;
    });
    return read;
}

void SourcePrefetch::readAhead(const QStringList &paths, const ReadOptions &options)
{
    std::deque<Read> next;
    for (const QString &path : paths) {
        const auto running = std::find_if(reads_.begin(), reads_.end(), [&](const Read &read) { return read.path == path; });
        if (running != reads_.end()) {
            next.push_back(std::move(*running));
            reads_.erase(running);
        } else {
            next.push_back(Read{path, nullptr, {}});
        }
    }
    cancel(); // the reads no longer wanted go before new ones take their memory
    for (Read &read : next)
        if (!read.result.valid())
            read = start(read.path, options);
    reads_ = std::move(next);
}

bool SourcePrefetch::isReading(const QString &path) const
{
    return std::any_of(reads_.begin(), reads_.end(), [&](const Read &read) { return read.path == path; });
}

std::optional<SourcePrefetch::Loaded> SourcePrefetch::take(const QString &path, const GoOn &goOn)
{
    const auto found = std::find_if(reads_.begin(), reads_.end(), [&](const Read &read) { return read.path == path; });
    if (found == reads_.end())
        return std::nullopt;
    // A stopped read is still awaited until its codec notices, at its next progress call: it must
    // not outlive the job whose options it holds. The caller breathes on meanwhile.
    while (found->result.wait_for(kBreath) != std::future_status::ready)
        if (!goOn()) {
            found->context->abort();
            turns_->wake();
        }
    std::optional<Loaded> loaded = found->result.get();
    reads_.erase(found);
    // The picture becomes the job's: its claim stands until the job holds the next one.
    if (loaded) {
        budget_->hold(-jobPictureBytes_);
        budget_->handOver(loaded->claimedBytes);
        jobPictureBytes_ = std::exchange(loaded->claimedBytes, 0);
        turns_->wake(); // the reads after it may have room now
    }
    return loaded;
}

void SourcePrefetch::cancel()
{
    // Every read is told first, so that they stop side by side rather than one after another.
    for (Read &read : reads_)
        read.context->abort();
    turns_->wake();
    for (Read &read : reads_)
        if (std::optional<Loaded> loaded = read.result.get())
            budget_->give(loaded->claimedBytes);
    reads_.clear();
}
