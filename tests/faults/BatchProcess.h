#pragma once

#include <QString>
#include <QStringList>

// velmoz-batch run as a separate process under a time limit, with sanitizer settings that turn
// any report, any allocation beyond `maxAllocationMb` and any resident size beyond 3 GiB into a
// failure of that process.
struct BatchProcessResult {
    bool finished = false; // false: killed at the time limit
    bool crashed = false;  // a signal, or a sanitizer's report
    int exitCode = -1;
    QString err;
    long peakResidentKb = 0; // the most memory the process held at once (ru_maxrss)
};

BatchProcessResult RunBatchProcess(const QStringList &arguments, int seconds = 120, int maxAllocationMb = 0);
