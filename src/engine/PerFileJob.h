#pragma once

#include "engine/JobContext.h"
#include "engine/OutputNaming.h"
#include "engine/SourceReader.h"
#include "records/ConvertRecords.h"

#include <QStringList>

// A job that writes one output per source (and one per frame of an animation or a multi-page
// file), to the names settled before the job began.
class PerFileJob {
public:
    PerFileJob(JobContext &job, const TConvertInfo &Info, SourceReader::Choices reading);
    TConvertReturnInfo run();

private:
    enum class Outcome { Counted, PassedOver, EndJob };

    Outcome convertWhole(int i);
    Outcome convertFrames(int i, int frames);
    // The output of frame k of source i: the destination, or a numbered name beside it settled
    // like every other output name; "skip", or empty when the user cancelled.
    QString frameOutputName(int i, int k);

    JobContext &job_;
    const TConvertInfo &info_;
    SourceReader reader_;
    OutputNameSettler settler_;
    // The names handed out so far: the job's destinations, then those given to frames. Kept
    // whole, so that a source of thousands of frames does not copy it for every frame.
    TakenNames taken_;
};
