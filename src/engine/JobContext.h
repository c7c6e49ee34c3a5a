#pragma once

#include "engine/UserPrompts.h"
#include "imaging/io/IOContext.h"
#include "imaging/io/IOResult.h"
#include "imaging/io/ImageCodec.h"
#include "imaging/pipeline/ImagePipeline.h"
#include "records/ConvertRecords.h"
#include "records/WatermarkRecords.h"

#include <QString>

#include <functional>

// What the user decided about a source that is no longer where the job found it.
enum class SourceState { Present, PassOver, EndJob };

// What every kind of job shares while it runs: the work image and its pipeline, the file
// operation under way, the user's prompts and the job's progress dialog.
class JobContext {
public:
    JobContext(UserPrompts &prompts, const QString &caption);
    JobContext(const JobContext &) = delete;
    JobContext &operator=(const JobContext &) = delete;

    UserPrompts &prompts;
    const QString &caption; // of every message box
    WorkImage image;
    ImagePipeline pipeline{image};
    // The file operation under way reports its progress here.
    IOContext io{[this](int) { breathe(); }};
    // Makes the job's watermark layers, once, before its first picture.
    std::function<void(const TWatermarkInfo *)> prepareWatermarks;

    // Lets the user interface breathe, and turns a Cancel of the conversion's progress dialog
    // into an abort of the load under way. A write under way is let finish, so the file being
    // written when Cancel is pressed appears whole.
    void breathe();
    // Shows the progress dialog of a job of `steps` steps (in the normal mode) and makes the
    // job's watermark layers.
    void begin(const TConvertInfo &Info, int steps);
    // Closes the progress dialog if the job showed one; true when its Cancel had been pressed.
    bool end();

    // True once the progress dialog's Cancel was pressed.
    bool cancelRequested();
    // After a source: steps the progress dialog (or the lent bar); false when Cancel was pressed.
    bool stepAfterSource(const TConvertInfo &Info);
    // A source that vanished since the job began: asks once whether to skip all such sources.
    SourceState checkSource(const QString &source, bool &skipAllMissing);
    void showConvertingName(const TConvertInfo &Info, const QString &source);
    void showError(MessageId id, const QString &text);
    // False, after telling the user, when the loaded picture would come out too large.
    bool checkOutputSize(const TConvertInfo &Info);
    // Runs the pipeline's steps on the loaded picture of source i; false, after telling the user
    // why, when it gives no picture to save.
    bool process(quint8 steps, int i, const TConvertInfo &Info);
    // Writes the work image to path; false when that failed (after the "Can not create file:"
    // message naming reportedName where that applies).
    bool save(const QString &path, const QString &reportedName);
    // Runs a write of the job's output with the file operation reset and Cancel held back.
    IOResult write(const std::function<IOResult(IOContext &)> &operation);

private:
    bool conversionShown_ = false; // the conversion slot holds a progress dialog
    bool writing_ = false;
};
