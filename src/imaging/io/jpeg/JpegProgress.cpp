#include "imaging/io/jpeg/JpegProgress.h"

#include <jerror.h>

#include <algorithm>

namespace {

// A hostile progressive file can hold thousands of tiny scans, each a pass over the whole
// picture; real encoders write at most a few dozen.
constexpr int kMaxScans = 1000;

void reportProgress(j_common_ptr cinfo)
{
    auto *monitor = reinterpret_cast<JpegProgressMonitor *>(cinfo->progress);
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        monitor->tooManyScans = true;
        ERREXIT(cinfo, JERR_NOTIMPL);
    }
    const jpeg_progress_mgr &p = monitor->pub;
    const long long limit = std::max(1L, p.pass_limit);
    const long long done = p.completed_passes * limit + std::clamp(p.pass_counter, 0L, p.pass_limit);
    const long long total = std::max(1, p.total_passes) * limit;
    if (!monitor->context->progress(done, total)) {
        monitor->aborted = true;
        ERREXIT(cinfo, JERR_NOTIMPL);
    }
}

} // namespace

void InstallJpegProgressMonitor(j_common_ptr cinfo, JpegProgressMonitor &monitor, IOContext &context)
{
    monitor = {};
    monitor.pub.progress_monitor = reportProgress;
    monitor.context = &context;
    cinfo->progress = &monitor.pub;
}
