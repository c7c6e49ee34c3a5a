#include "imaging/io/ImageCodec.h"

IOResult ImageCodec::imageCount(const QByteArray &, int &count) const
{
    count = 1;
    return IOResult::success();
}

IOResult ImageCodec::write(const WorkImage &, ByteSink &, IOContext &) const
{
    return IOResult::failed(QStringLiteral("Writing %1 files is not supported").arg(QLatin1String(ImageFileTypeName(type()))));
}

std::unique_ptr<DocumentWriter> ImageCodec::createDocument(ByteSink &, const IOParams &) const
{
    return nullptr;
}
