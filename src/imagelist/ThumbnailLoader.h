#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <list>
#include <memory>

// Decodes thumbnails on a thread pool only for the files asked for (the cells about to be shown),
// keeps a bounded cache, and reports to the GUI thread.
//
// The loader keeps its own queue and hands the pool no more jobs than it has threads, so a new
// request can reorder and drop queued files freely. A decode already running when its file stops
// being wanted finishes and is cached: it is most of the way done, and a list scrolled back
// shows it at once. One whose file is forgotten or cleared, or whose loader is destroyed, is
// aborted through its IOContext and its result dropped.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // Enough for many screens of a large list. The bytes bound the cache when the box grows
    // with the screen's scale: 1,500 thumbnails of the 100 % cell take about 60 MB.
    static constexpr int kDefaultCacheLimit = 1500;
    static constexpr qsizetype kDefaultCacheBytes = 96 * 1024 * 1024;

    explicit ThumbnailLoader(QSize box, QObject *parent = nullptr); // thumbnails fit in box
    // Aborts the decodes under way and waits for them; no signal follows.
    ~ThumbnailLoader() override;

    QSize box() const { return box_; }

    // The decoded thumbnail, or a null image when it is not (yet) decoded.
    QImage thumbnail(const QString &file) const;
    // The files wanted now, most wanted first (the visible cells, then a little ahead): those
    // not decoded or under way are queued; queued files no longer wanted are dropped.
    void request(const QStringList &files);
    void forget(const QString &file);   // an entry left the list
    void clear();
    void setPaused(bool paused);        // while a conversion runs: nothing new starts
    bool isPaused() const;

    // How many thumbnails, and how many bytes of their pixels, the cache keeps at most; the least
    // recently used leave first.
    void setCacheLimit(int thumbnails, qsizetype bytes = kDefaultCacheBytes);
    int cachedCount() const { return int(cache_.size()); }
    qsizetype cachedBytes() const { return cachedBytes_; }
    // No decode under way and none waiting that may start (a paused loader may hold a queue).
    bool isIdle() const { return inFlight_ == 0 && (paused_ || queue_.isEmpty()); }
    // Decodes started since the loader was made (for diagnostics and tests).
    int decodesStarted() const { return decodesStarted_; }

signals:
    void thumbnailReady(const QString &file);
    void thumbnailFailed(const QString &file); // cannot be decoded: the list drops the entry

private:
    struct Job;
    using Recency = std::list<QString>; // the most recently used first
    struct CacheEntry {
        QImage image;
        Recency::iterator use;
    };

    void startJobs();
    void start(const QString &file);
    void finished(const std::shared_ptr<Job> &job, const QImage &image, bool aborted);
    void abortJob(const QString &file);
    void store(const QString &file, const QImage &image);
    void evict();

    QSize box_;
    QThreadPool pool_;
    QStringList queue_;                          // wanted, not started, most wanted first
    QHash<QString, std::shared_ptr<Job>> running_;
    int inFlight_ = 0;                           // jobs in the pool, aborted ones included
    bool paused_ = false;
    int cacheLimit_ = kDefaultCacheLimit;
    qsizetype cacheBytesLimit_ = kDefaultCacheBytes;
    qsizetype cachedBytes_ = 0;
    // thumbnail() is const for its callers, yet reading an entry makes it the most recent.
    mutable Recency recency_;
    QHash<QString, CacheEntry> cache_;
    QSet<QString> failed_;                       // reported once, never decoded again
    int decodesStarted_ = 0;
};
