#include "engine/SourcePrefetch.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"

#include <algorithm>
#include <thread>

int SourcePrefetch::window()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

SourcePrefetch::Read SourcePrefetch::start(const QString &path, const ReadOptions &options)
{
    Read read;
    read.path = path;
    read.context = std::make_unique<IOContext>();
    read.result = std::async(std::launch::async, [path, options, context = read.context.get()]() -> std::optional<Loaded> {
        QByteArray data;
        if (!ReadSourceFile(path, data).ok())
            return std::nullopt; // the job reads it again and reports why
        const ImageFileType type = DetectImageFileType(data);
        if (type == ImageFileType::Gif || type == ImageFileType::Tiff)
            return std::nullopt;
        Loaded loaded;
        loaded.result = LoadImageData(data, options, loaded.image, *context);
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

std::optional<SourcePrefetch::Loaded> SourcePrefetch::take(const QString &path, const GoOn &goOn)
{
    const auto found = std::find_if(reads_.begin(), reads_.end(), [&](const Read &read) { return read.path == path; });
    if (found == reads_.end())
        return std::nullopt;
    // A stopped read is still awaited until its codec notices, at its next progress call: it must
    // not outlive the job whose options it holds. The caller breathes on meanwhile.
    while (found->result.wait_for(kBreath) != std::future_status::ready)
        if (!goOn())
            found->context->abort();
    std::optional<Loaded> loaded = found->result.get();
    reads_.erase(found);
    return loaded;
}

void SourcePrefetch::cancel()
{
    // Every read is told first, so that they stop side by side rather than one after another.
    for (Read &read : reads_)
        read.context->abort();
    for (Read &read : reads_)
        read.result.wait();
    reads_.clear();
}
