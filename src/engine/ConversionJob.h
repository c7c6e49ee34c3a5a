#pragma once

#include "imaging/pipeline/TQxBorderManager.h"
#include "imaging/resize/TQxResizeManager.h"
#include "records/ConvertRecords.h"

#include <memory>
#include <optional>

// One conversion job as the window and velmoz-batch hand it to the engine: the job record with
// the records it points at, and the services its steps need, all owned for exactly the job's
// lifetime. The format is set with its record and the resize with its request, so neither can
// disagree with the other; what the engine could not carry out as asked is told by check().
class ConversionJob {
public:
    ConversionJob();
    ~ConversionJob();
    ConversionJob(const ConversionJob &) = delete;
    ConversionJob &operator=(const ConversionJob &) = delete;

    // The output format and its options.
    void setFormat(const TFormatInfo &record);
    // The resize request; none (the default) keeps the source size.
    void setResize(const TResizeRequest &request);
    // The border around each picture.
    void setBorder(const TBorderInfo &border);

    // The job record for everything else (sources, destination, names, the dormant steps). Its
    // format, resize and border pointers lead to this job's records.
    TConvertInfo &info() { return info_; }
    const TConvertInfo &info() const { return info_; }

    // Why the engine would refuse the job, or nothing.
    std::optional<QString> check() const;

private:
    TFormatInfo format_ = TJpgFormatInfo{};
    TResizeInfo resize_;
    TBorderInfo border_;
    TConvertInfo info_;
    // The services a step needs, made for this job when the program has none of its own.
    std::unique_ptr<TQxResizeManager> resizeManager_;
    std::unique_ptr<TQxBorderManager> borderManager_;
};
