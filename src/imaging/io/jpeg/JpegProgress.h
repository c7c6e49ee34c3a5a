#pragma once

#include "imaging/io/IOContext.h"

#include <cstdio>
#include <jpeglib.h>

// Reports libjpeg's own progress to an IOContext. libjpeg calls the monitor per row and per
// pass, also inside jpeg_start_decompress (which reads every scan of a progressive file) and
// jpeg_finish_compress (the extra passes of optimised and progressive files), where a row loop
// of ours would be silent. A stop request or a hostile number of scans ends the operation
// through the error manager, so the block must run under RunGuarded.
struct JpegProgressMonitor {
    jpeg_progress_mgr pub;
    IOContext *context;
    bool aborted;      // the context asked to stop
    bool tooManyScans; // a decompressor met more scans than any real encoder writes
};

void InstallJpegProgressMonitor(j_common_ptr cinfo, JpegProgressMonitor &monitor, IOContext &context);
