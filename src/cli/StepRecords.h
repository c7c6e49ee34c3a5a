#pragma once

#include "cli/StepOptions.h"

// The step records of one job, where the job's pointers can lead to them. The engine may write
// into them (the text watermark's Count), so they are this object's own copies; it must outlive
// the job and therefore cannot be copied or moved.
class StepRecords {
public:
    explicit StepRecords(const StepOptions &steps) : steps_(steps) {}
    StepRecords(const StepRecords &) = delete;
    StepRecords &operator=(const StepRecords &) = delete;

    // Points the job's PRotate, PCorrect, PCrop and PWMInfo at the records of the steps asked for
    // and leaves the others empty; the border is the job's own record. The rotation names every source of info.SrcFiles,
    // exactly as it stands there, because the engine looks the angle up by that name.
    void AttachTo(TConvertInfo &info);

private:
    StepOptions steps_;
    TRotateInfoList rotate_;
    TCropInfo crop_;
    TWatermarkInfo watermark_;
};
