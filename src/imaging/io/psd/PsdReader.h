#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/WorkImage.h"

#include <QByteArray>

// Reads the merged composite image of a PSD or PSB file, with its resolution and metadata.
IOResult ReadPsd(const QByteArray &data, WorkImage &image, IOContext &context);
