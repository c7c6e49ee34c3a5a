#pragma once

#include "imaging/io/ByteSink.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/WorkImage.h"

// Writes a version 1 PSD holding the merged image only, PackBits compressed: grey images as
// grey, other opaque images as RGB, images with alpha as RGB whose transparency readers find
// through a single layer and a negative layer count.
IOResult WritePsd(const WorkImage &image, ByteSink &sink, IOContext &context);
