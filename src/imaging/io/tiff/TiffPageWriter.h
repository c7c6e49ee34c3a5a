#pragma once

#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/WorkImage.h"
#include "imaging/io/tiff/TiffHandle.h"

// Writes image as the next page (directory) of a TIFF being written, with the compression,
// metadata and resolution of its Params. When the result is not ok, pageStarted tells whether
// fields or data of a page reached the handle, which then holds an unfinished directory.
IOResult WriteTiffPage(TiffHandle &handle, const WorkImage &image, IOContext &context, bool &pageStarted);
