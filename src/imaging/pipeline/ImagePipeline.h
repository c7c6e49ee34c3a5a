#pragma once

#include "imaging/io/IOResult.h"
#include "imaging/io/WorkImage.h"
#include "records/ConvertRecords.h"
#include "records/ProcessingRecords.h"

#include <QRgb>

#include <functional>

// The blank-margin fractions of the work image: the share of its width (x) and height (y) that
// is, or will become, margin added by the fit-and-pad rule or a border. Later steps draw on the
// central picture area only.
struct TBlankScale {
    float x = 0;
    float y = 0;
};

// Bits of ProcessImage's flags, run in this order.
enum TProcessStep : quint8 {
    psResample = 1,
    psCorrection = 2,
    psBorder = 4,
    psResize = 8,
    psRotate = 16,
    psWatermark = 32,
    psCrop = 64,
    psOutputFormat = 128,
};
inline constexpr quint8 kAllSteps = 255;
inline constexpr quint8 kDocumentSteps = 246; // PDF pages: no resampling, no canvas resize

// The fixed sequence of steps every loaded image goes through before it is saved. Each step
// runs when its flag bit is set and its record is present in the job, and does nothing
// otherwise. The resize and border steps use the program-wide resize and border managers and do
// nothing while those do not exist.
class ImagePipeline {
public:
    explicit ImagePipeline(WorkImage &image) : image_(image) {}

    // The picture ready to save, or why there is none (a size beyond the pixel budget, no memory).
    [[nodiscard]] IOResult ProcessImage(quint8 Flags, qint32 Index, TConvertInfo Info);

    // Colour correction of a work image: grey, then brightness/contrast/saturation, then blur,
    // then sharpen.
    static void ProcCorrection(const TCorrectionInfo *Correct, WorkImage *Ievt);

    TBlankScale FBlankScale;
    // The colour uncovered areas take (rotation corners); white between steps.
    QRgb BackgroundColor = 0xffffffff;
    // Filled by the watermark layer engine: sets the text watermark's counter to Index and draws
    // the job's watermarks on the picture area.
    std::function<void(qint32 Index, const TConvertInfo &Info)> WatermarkStep;
    // Called now and then during long steps (the resampling of a large picture), so that the
    // user interface stays live.
    std::function<void()> Breathe;

    [[nodiscard]] IOResult ResampleStep(const TConvertInfo &Info);
    void BorderStep(const TConvertInfo &Info);
    [[nodiscard]] IOResult ResizeStep(const TConvertInfo &Info);
    void RotateStep(const QString &FileName, const TRotateInfoList *PRotate);
    void CropStep(const TCropInfo *PCrop);

private:
    WorkImage &image_;
};

// The last step before a save: the resolution of a by-size request, then everything the
// format's record asks for (see PrepareFormatParameters). Nothing without a format record.
void PrepareOutputFormat(WorkImage &image, const TConvertInfo &Info);
