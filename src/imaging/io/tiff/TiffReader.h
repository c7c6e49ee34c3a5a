#pragma once

#include "imaging/io/ImageCodec.h"

// Reading TIFF files through libtiff, page by page.
IOResult CountTiffPages(const QByteArray &data, int &count);
IOResult ReadTiffPage(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context);
