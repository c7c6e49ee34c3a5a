/*
 * Supplies the defaults for codecs of a single picture: one image per file, and a frame reader
 * that hands each read back to the codec together with the held bytes. The default write fails and
 * names the type, and there is no multi-page writer.
 */
#include "imaging/io/ImageCodec.h"

namespace {

class WholeFileReader final : public FrameReader {
public:
    WholeFileReader(const ImageCodec &codec, QByteArray data) : codec_(codec), data_(std::move(data)) {}

    IOResult count(int &count) override { return codec_.imageCount(data_, count); }
    IOResult read(const ReadOptions &options, WorkImage &image, IOContext &context) override
    {
        return codec_.read(data_, options, image, context);
    }

private:
    // This is a reference, so the codec must outlive every reader it opens; the codecs return
    // single instances.
    const ImageCodec &codec_;
    // Holds the whole file for the reader's lifetime, so count and each read see the same bytes.
    const QByteArray data_;
};

} // namespace

IOResult ImageCodec::imageCount(const QByteArray &, int &count) const
{
    count = 1;
    return IOResult::success();
}

std::unique_ptr<FrameReader> ImageCodec::openFrames(QByteArray data) const
{
    return std::make_unique<WholeFileReader>(*this, std::move(data));
}

IOResult ImageCodec::write(const WorkImage &, ByteSink &, IOContext &) const
{
    return IOResult::failed(QStringLiteral("Writing %1 files is not supported").arg(QLatin1String(ImageFileTypeName(type()))));
}

std::unique_ptr<DocumentWriter> ImageCodec::createDocument(ByteSink &, const IOParams &) const
{
    return nullptr;
}
