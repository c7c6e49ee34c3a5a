/*
 * Links a job's step pointers to this object's own copies of the steps. AttachTo rebuilds the
 * rotation list from the job's sources and points each engine pointer at a record, or at null for
 * a step not asked for.
 */
#include "cli/StepRecords.h"

namespace {

template <typename T>
T *recordOf(std::optional<T> &record)
{
    // The address is inside steps_, which lives as long as this object.
    return record ? &*record : nullptr;
}

} // namespace

void StepRecords::AttachTo(TConvertInfo &info)
{
    // Cleared first, so a second call keeps no rotations from an earlier source list.
    rotate_.InfoList.clear();
    if (steps_.rotate)
        for (const QString &source : info.SrcFiles)
            rotate_.InfoList << TRotateInfo{source, *steps_.rotate};
    info.PRotate = steps_.rotate ? &rotate_ : nullptr;

    info.PCorrect = recordOf(steps_.correction);

    crop_.PCropAuto = recordOf(steps_.cropRatio);
    crop_.PCropManual = recordOf(steps_.crop);
    info.PCrop = crop_.PCropAuto || crop_.PCropManual ? &crop_ : nullptr;

    if (steps_.textWatermark)
        steps_.textWatermark->Shadow = recordOf(steps_.textShadow);
    watermark_.TwmInfo = recordOf(steps_.textWatermark);
    watermark_.IwmInfo = recordOf(steps_.imageWatermark);
    info.PWMInfo = watermark_.TwmInfo || watermark_.IwmInfo ? &watermark_ : nullptr;
}
