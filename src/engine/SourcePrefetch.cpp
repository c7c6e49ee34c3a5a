#include "engine/SourcePrefetch.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"

void SourcePrefetch::start(const QString &path, const ReadOptions &options)
{
    cancel();
    path_ = path;
    context_ = std::make_unique<IOContext>();
    read_ = std::async(std::launch::async, [path, options, context = context_.get()]() -> std::optional<Loaded> {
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
}

std::optional<SourcePrefetch::Loaded> SourcePrefetch::take(const QString &path)
{
    if (!read_.valid() || path != path_)
        return std::nullopt;
    std::optional<Loaded> loaded = read_.get();
    context_.reset();
    path_.clear();
    return loaded;
}

void SourcePrefetch::cancel()
{
    if (!read_.valid())
        return;
    context_->abort();
    read_.wait();
    read_ = {};
    context_.reset();
    path_.clear();
}
