/*
 * Owns the records of one conversion and keeps info_ pointing at them. The constructor registers
 * resize and border managers only when none is registered, and the destructor withdraws only the
 * ones this job registered.
 */
#include "engine/ConversionJob.h"

#include "engine/ConversionChecks.h"

ConversionJob::ConversionJob()
{
    info_.Format = FormatOf(format_);
    info_.PFormatInfo = &format_;
    info_.PSizeInfo = &resize_;
    // Registering only when none exists lets CheckJobRecords find a service without replacing one
    // already in place.
    if (!ResizeManagerInstance()) {
        resizeManager_ = std::make_unique<TQxResizeManager>();
        SetResizeManagerInstance(resizeManager_.get());
    }
    if (!BorderManagerInstance()) {
        borderManager_ = std::make_unique<TQxBorderManager>();
        SetBorderManagerInstance(borderManager_.get());
    }
}

ConversionJob::~ConversionJob()
{
    // Cleared only while the registered instance is still this job's own.
    if (resizeManager_ && ResizeManagerInstance() == resizeManager_.get())
        SetResizeManagerInstance(nullptr);
    if (borderManager_ && BorderManagerInstance() == borderManager_.get())
        SetBorderManagerInstance(nullptr);
}

void ConversionJob::setFormat(const TFormatInfo &record)
{
    format_ = record;
    // Format is derived again from the record so that CheckJobRecords does not report a mismatch.
    info_.Format = FormatOf(record);
    info_.PFormatInfo = &format_;
}

void ConversionJob::setResize(const TResizeRequest &request)
{
    resize_.PInfo = request;
}

void ConversionJob::setBorder(const TBorderInfo &border)
{
    border_ = border;
    info_.PBorder = &border_;
}

std::optional<QString> ConversionJob::check() const
{
    return CheckJobRecords(info_);
}
