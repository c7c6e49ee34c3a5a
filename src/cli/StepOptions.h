#pragma once

#include "cli/ArgumentParser.h"
#include "records/ConvertRecords.h"
#include "records/ProcessingRecords.h"
#include "records/WatermarkRecords.h"

#include <optional>

// The processing steps asked for besides resizing. A step that was not asked for has no record;
// the records are filled exactly as the engine reads them.
struct StepOptions {
    std::optional<float> rotate; // degrees, counter-clockwise, for every source
    std::optional<TCorrectionInfo> correction;
    std::optional<TBorderInfo> border;
    std::optional<TCropAutoInfo> cropRatio;
    std::optional<TCropManualInfo> crop;
    // The text watermark's Shadow pointer stays empty here, so that copies stay sound; the shadow
    // asked for is textShadow, and the job's records link the two.
    std::optional<TTextWatermarkInfo> textWatermark;
    std::optional<TShadowInfo> textShadow;
    std::optional<TImageWatermarkInfo> imageWatermark;
};

// Reads the step options of a command line, one argument at a time, then checks what needs the
// whole line: options that only make sense beside another, options that exclude each other, and
// the watermark picture.
class StepOptionParser {
public:
    enum Result { NotAStepOption, Taken, Failed };

    // Takes `arg` (and its value from `p`) when it is a step option.
    Result parse(const QString &arg, ArgumentParser &p);
    // The steps asked for; nothing on a usage error, with `error` naming the option.
    std::optional<StepOptions> finish(QString &error) const;

private:
    // Nothing when `arg` is not a step option; otherwise whether it was read without error.
    std::optional<bool> parseOption(const QString &arg, ArgumentParser &p);
    bool given(const char *option) const { return given_.contains(QLatin1String(option)); }

    QStringList given_; // the step options met, in the order of the line
    float rotate_ = 0;
    TCorrectionInfo correction_;
    TBorderInfo border_;
    TCropAutoInfo cropRatio_;
    TCropManualInfo crop_;
    TTextWatermarkInfo text_;
    TShadowInfo shadow_;
    TImageWatermarkInfo image_;
};

// The warning for a watermark font that is not installed (the engine then keeps its own font);
// empty when there is nothing to warn about.
QString MissingFontWarning(const StepOptions &steps);
