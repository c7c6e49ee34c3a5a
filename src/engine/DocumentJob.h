#pragma once

#include "engine/JobContext.h"
#include "engine/SourceReader.h"
#include "imaging/io/ImageIO.h"
#include "records/ConvertRecords.h"

#include <QString>

#include <memory>

// A job that gathers every frame of every source into one document named by the user: a
// multi-page PDF or TIFF, or an animated GIF.
class DocumentJob {
public:
    DocumentJob(JobContext &job, const TConvertInfo &Info, SourceReader::Choices reading);
    TConvertReturnInfo run();

private:
    // How the job left its sources: through all of them, by Cancel, or ended early (No to a
    // missing source, the size guard, a page that could not be written).
    enum class Stop { None, Cancelled, Ended };

    // The document's path once a clash with a file there is settled with the user; empty or
    // "skip" when there is nothing to write.
    QString settleDocumentName(const QString &name) const;
    void convertSources(TConvertReturnInfo &result);
    // Adds the frames of source i as pages; stop_ says whether the job goes on.
    void addSource(int i);
    bool createFile();
    // Puts the frame on the job's frame canvas (TResizeInfo Width x Height) when one is set.
    void fitFrameCanvas();
    // Completes the document; with keepOldFile, under a new name beside it, and says so. False
    // when it could not be completed.
    bool finish(bool keepOldFile);

    JobContext &job_;
    const TConvertInfo &info_;
    SourceReader reader_;
    QString document_;
    // The document is written beside its name and moved into place when finished, so a job that
    // fails never destroys the file it was to replace.
    std::unique_ptr<DocumentFile> file_;
    Stop stop_ = Stop::None;
    bool skipAllMissing_ = false;
};
