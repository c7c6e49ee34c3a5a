#include "imagelist/ThumbnailLoader.h"

#include "imagelist/ThumbnailDecoder.h"
#include "imaging/io/IOContext.h"

#include <QThread>

// One decode in the pool. The loader keeps it while it wants the result; the pool's task keeps
// it until the task ends, so forgetting a file never frees what a worker still uses.
struct ThumbnailLoader::Job {
    explicit Job(QString path) : file(std::move(path)) {}
    const QString file;
    IOContext io;
};

ThumbnailLoader::ThumbnailLoader(QSize box, QObject *parent) : QObject(parent), box_(box)
{
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader()
{
    for (const std::shared_ptr<Job> &job : std::as_const(running_))
        job->io.abort();
    // The tasks post their results to this object; once they are done, QObject's destructor
    // discards what they posted.
    pool_.waitForDone();
}

QImage ThumbnailLoader::thumbnail(const QString &file) const
{
    const auto entry = cache_.constFind(file);
    if (entry == cache_.constEnd())
        return {};
    recency_.splice(recency_.begin(), recency_, entry->use);
    return entry->image;
}

void ThumbnailLoader::request(const QStringList &files)
{
    // The cached files asked for are in use, the most wanted most recently.
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        if (const auto entry = cache_.constFind(*file); entry != cache_.constEnd())
            recency_.splice(recency_.begin(), recency_, entry->use);
    }
    queue_.clear();
    QSet<QString> queued;
    for (const QString &file : files) {
        if (cache_.contains(file) || failed_.contains(file) || running_.contains(file) || queued.contains(file))
            continue;
        queued.insert(file);
        queue_.append(file);
    }
    startJobs();
}

void ThumbnailLoader::forget(const QString &file)
{
    queue_.removeAll(file);
    abortJob(file);
    failed_.remove(file);
    if (const auto entry = cache_.constFind(file); entry != cache_.constEnd()) {
        cachedBytes_ -= entry->image.sizeInBytes();
        recency_.erase(entry->use);
        cache_.erase(entry);
    }
}

void ThumbnailLoader::clear()
{
    queue_.clear();
    for (const std::shared_ptr<Job> &job : std::as_const(running_))
        job->io.abort();
    running_.clear();
    failed_.clear();
    cache_.clear();
    recency_.clear();
    cachedBytes_ = 0;
}

void ThumbnailLoader::setPaused(bool paused)
{
    paused_ = paused;
    startJobs();
}

bool ThumbnailLoader::isPaused() const
{
    return paused_;
}

void ThumbnailLoader::setCacheLimit(int thumbnails, qsizetype bytes)
{
    cacheLimit_ = std::max(1, thumbnails);
    cacheBytesLimit_ = bytes;
    evict();
}

void ThumbnailLoader::startJobs()
{
    // No more tasks than threads, so the most wanted file always goes to the next free thread.
    while (!paused_ && !queue_.isEmpty() && inFlight_ < pool_.maxThreadCount())
        start(queue_.takeFirst());
}

void ThumbnailLoader::start(const QString &file)
{
    auto job = std::make_shared<Job>(file);
    running_.insert(file, job);
    ++inFlight_;
    ++decodesStarted_;
    const QSize box = box_;
    pool_.start([this, job, box] {
        QImage image;
        const IOResult result = DecodeThumbnail(job->file, box, job->io, image);
        const bool aborted = result.status == IOStatus::Aborted;
        QMetaObject::invokeMethod(
            this, [this, job, image, aborted] { finished(job, image, aborted); }, Qt::QueuedConnection);
    });
}

void ThumbnailLoader::finished(const std::shared_ptr<Job> &job, const QImage &image, bool aborted)
{
    --inFlight_;
    // A job no longer in running_ belongs to a file forgotten or cleared since it started.
    const auto current = running_.constFind(job->file);
    const bool wanted = current != running_.constEnd() && current.value() == job && !aborted;
    if (current != running_.constEnd() && current.value() == job)
        running_.erase(current);
    if (wanted) {
        if (image.isNull())
            failed_.insert(job->file);
        else
            store(job->file, image);
    }
    startJobs();
    if (!wanted)
        return;
    if (image.isNull())
        emit thumbnailFailed(job->file);
    else
        emit thumbnailReady(job->file);
}

void ThumbnailLoader::abortJob(const QString &file)
{
    if (const auto job = running_.constFind(file); job != running_.constEnd()) {
        job.value()->io.abort();
        running_.erase(job);
    }
}

void ThumbnailLoader::store(const QString &file, const QImage &image)
{
    recency_.push_front(file);
    cache_.insert(file, CacheEntry{image, recency_.begin()});
    cachedBytes_ += image.sizeInBytes();
    evict();
}

void ThumbnailLoader::evict()
{
    // The newest thumbnail stays even alone over the bytes: it was just asked for.
    while (cache_.size() > cacheLimit_ || (cachedBytes_ > cacheBytesLimit_ && cache_.size() > 1)) {
        const auto oldest = cache_.constFind(recency_.back());
        cachedBytes_ -= oldest->image.sizeInBytes();
        cache_.erase(oldest);
        recency_.pop_back();
    }
}
