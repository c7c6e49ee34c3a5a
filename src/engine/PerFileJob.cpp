#include "engine/PerFileJob.h"

#include "util/FileSystem.h"

PerFileJob::PerFileJob(JobContext &job, const TConvertInfo &Info, SourceReader::Choices reading)
    : job_(job), info_(Info), reader_(job, Info, reading), settler_(Info.SrcFiles, job.prompts, job.caption),
      taken_(Info.DesFiles)
{
}

TConvertReturnInfo PerFileJob::run()
{
    TConvertReturnInfo result;
    if (info_.DesFiles.isEmpty())
        return result;
    result.Total = info_.ImageCount;
    job_.begin(info_, int(info_.DesFiles.size()));

    bool skipAllMissing = false;
    const int count = int(qMin(info_.DesFiles.size(), info_.SrcFiles.size()));
    for (int i = 0; i < count; ++i) {
        if (info_.DesFiles[i] == kSkipEntry)
            continue;
        // A load aborted by Cancel passes its source over without a step; the job ends here.
        if (job_.cancelRequested())
            break;
        const QString &source = info_.SrcFiles[i];
        const SourceState state = job_.checkSource(source, skipAllMissing);
        if (state == SourceState::EndJob)
            break;
        if (state == SourceState::PassOver)
            continue;
        job_.showConvertingName(info_, source);

        bool multiFrame = false;
        const int frames = reader_.framesOf(source, multiFrame);
        const Outcome outcome = multiFrame ? convertFrames(i, frames) : convertWhole(i);
        if (outcome == Outcome::EndJob)
            break;
        if (outcome != Outcome::Counted)
            continue;
        if (!job_.stepAfterSource(info_))
            break;
        ++result.Converted;
        job_.prompts.processEvents();
    }
    reader_.stop();
    job_.end();
    return result;
}

PerFileJob::Outcome PerFileJob::convertWhole(int i)
{
    if (!reader_.load(i, SourceReader::Layout::Picture, reader_.options(kAllSteps)))
        return Outcome::PassedOver;
    if (!job_.checkOutputSize(info_))
        return Outcome::EndJob;
    if (!job_.process(kAllSteps, i, info_))
        return Outcome::PassedOver;
    return job_.save(info_.DesFiles[i], info_.DesFiles[i]) ? Outcome::Counted : Outcome::PassedOver;
}

PerFileJob::Outcome PerFileJob::convertFrames(int i, int frames)
{
    bool anyWritten = false;
    for (int k = 0; k < frames; ++k) {
        // A source of thousands of frames must not hold Cancel back until its end.
        if (job_.cancelRequested())
            return Outcome::EndJob;
        ReadOptions options = reader_.options(kAllSteps);
        options.ImageIndex = k;
        if (!reader_.load(i, SourceReader::Layout::Frames, options))
            continue;
        if (!job_.checkOutputSize(info_))
            return Outcome::EndJob;
        if (!job_.process(kAllSteps, i, info_))
            continue;
        const QString path = frameOutputName(i, k);
        if (path.isEmpty())
            return Outcome::EndJob; // the user cancelled the name-conflict dialog
        if (path == kSkipEntry)
            continue;
        taken_.add(path);
        anyWritten = job_.save(path, info_.DesFiles[i]) || anyWritten;
    }
    // A source counts once, and only when at least one of its frames was written.
    return anyWritten ? Outcome::Counted : Outcome::PassedOver;
}

QString PerFileJob::frameOutputName(int i, int k)
{
    // Frames after the first go beside it as name(k).ext, as does every frame when the
    // destination existed before.
    const QString &destination = info_.DesFiles[i];
    if (!PathEntryExists(destination))
        return destination; // settled when the job's names were made
    const OutputPath parts = SplitOutputPath(destination);
    QString name = parts.title + u'(' + QString::number(k) + u')';
    return settler_.settle(parts.folder, name, parts.ext, taken_, i);
}
