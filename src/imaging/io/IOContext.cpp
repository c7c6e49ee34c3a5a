/*
 * Clamps progress reports and drops repeats before the callback sees them. Every report also
 * returns whether to go on, taken from the abort flag.
 */
#include "imaging/io/IOContext.h"

#include <algorithm>

bool IOContext::progress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        if (callback_)
            callback_(percent);
    }
    return !aborting();
}

bool IOContext::progress(long long done, long long total)
{
    // A total of zero or less counts as finished and reports 100.
    return progress(total > 0 ? int(done * 100 / total) : 100);
}

void IOContext::reset()
{
    aborting_.store(false, std::memory_order_relaxed);
    lastPercent_ = -1;
}
