/*
 * Opens the source once in the constructor and keeps its codec's frame reader, which count and
 * read then use. When opening failed, both return the stored reason instead. Each read goes
 * through LoadIntoWorkImage, so a failed read leaves the caller's image as it was.
 */
#include "imaging/io/FrameSource.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/io/ImageIO.h"

FrameSource::FrameSource(const QString &path) : path_(path)
{
    QByteArray data;
    ImageFileType type = ImageFileType::Unknown;
    opened_ = ReadSourceFile(path, data, &type);
    if (!opened_.ok())
        return;
    const ImageCodec *codec = CodecForType(type);
    if (!codec) {
        opened_ = IOResult::cannotOpen(QStringLiteral("Unknown file format"));
        return;
    }
    type_ = type;
    reader_ = codec->openFrames(std::move(data));
}

FrameSource::~FrameSource() = default;

IOResult FrameSource::count(int &count)
{
    count = 0;
    // count is zeroed first, so a source that failed to open reports 0 along with its reason.
    return reader_ ? reader_->count(count) : opened_;
}

IOResult FrameSource::read(const ReadOptions &options, WorkImage &image, IOContext &context)
{
    if (!reader_)
        return opened_;
    return LoadIntoWorkImage(type_, image, [&](WorkImage &loaded) { return reader_->read(options, loaded, context); });
}
