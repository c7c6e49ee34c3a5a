#include "engine/SourceReader.h"

#include "imaging/io/ImageIO.h"
#include "imaging/resize/TQxResizeManager.h"
#include "util/FileSystem.h"

#include <QCoreApplication>
#include <QtMath>

SourceReader::SourceReader(JobContext &job, const TConvertInfo &Info, Choices choices)
    : job_(job), info_(Info), choices_(choices)
{
}

ReadOptions SourceReader::options(quint8 steps) const
{
    ReadOptions options;
    options.RawUseCameraWB = true;
    options.RawQuickInterpolate = false;
    options.MinimumSizeFor = shrinkOnLoadHint(steps);
    return options;
}

bool SourceReader::load(int i, Layout layout, const ReadOptions &options)
{
    const QString &source = info_.SrcFiles[i];
    // A source no read was started for, the job's first, is read on a worker with the ones after
    // it: the job's thread would otherwise decode it alone while the other cores wait.
    if (layout == Layout::Picture && !prefetch_.isReading(source))
        readAheadFrom(i, options);
    const bool loaded = layout == Layout::Frames ? loadFrame(source, options) : loadAhead(source, options);
    prefetch_.holdJobPicture(job_.image.Bitmap.sizeInBytes());
    // Only now, with this source's own read taken, may the next one start.
    if (options.ImageIndex == 0)
        readAheadFrom(i + 1, options);
    return loaded;
}

bool SourceReader::loadNow(const QString &source, const ReadOptions &options)
{
    job_.io.reset();
    return report(source, LoadImageFile(source, options, job_.image, job_.io));
}

bool SourceReader::loadFrame(const QString &source, const ReadOptions &options)
{
    if (!frames_ || frames_->path() != source)
        frames_ = std::make_unique<FrameSource>(source);
    job_.io.reset();
    return report(source, frames_->read(options, job_.image, job_.io));
}

bool SourceReader::loadAhead(const QString &source, const ReadOptions &options)
{
    // Awaiting the read is the file operation under way: it breathes, and Cancel stops it.
    job_.io.reset();
    std::optional<SourcePrefetch::Loaded> ahead = prefetch_.take(source, [this] {
        job_.breathe();
        return !job_.io.aborting();
    });
    if (job_.io.aborting())
        return false; // whatever the read brought, Cancel passes the source over silently
    if (!ahead)
        return loadNow(source, options);
    if (ahead->result.ok()) {
        job_.image.Bitmap = std::move(ahead->image.Bitmap);
        CopyLoadedInfo(job_.image.Params, ahead->image.Params);
    }
    return report(source, ahead->result);
}

void SourceReader::readAheadFrom(int first, const ReadOptions &options)
{
    if (!choices_.decodeAhead)
        return;
    // A per-file job passes over the sources without a destination.
    const QStringList &sources = info_.SrcFiles;
    const int count = int(info_.InOneDoc ? sources.size() : qMin(info_.DesFiles.size(), sources.size()));
    QStringList next;
    for (int j = first; j < count && next.size() < SourcePrefetch::window(); ++j)
        if ((info_.InOneDoc || info_.DesFiles[j] != kSkipEntry) && RegularFileExists(sources[j]))
            next << sources[j];
    prefetch_.readAhead(next, options);
}

bool SourceReader::report(const QString &source, const IOResult &result)
{
    if (result.status == IOStatus::CannotOpen)
        job_.showError(MessageId::CannotOpenFile, QCoreApplication::translate("ConversionMessages",
                                                      "Can not open file:") + source);
    else if (!result.ok() && result.status != IOStatus::Aborted)
        job_.prompts.reportFailure(source, result.message);
    else if (result.ok() && !result.warning.isEmpty())
        job_.prompts.reportSalvage(source, result.warning);
    return result.ok();
}

std::function<QSize(QSize)> SourceReader::shrinkOnLoadHint(quint8 steps) const
{
    const TQxResizeManager *manager = ResizeManagerInstance();
    if (!choices_.shrinkOnLoad || !(steps & psResample) || !manager || !info_.PSizeInfo ||
        !info_.PSizeInfo->hasRequest())
        return {};
    return [manager, request = info_.PSizeInfo](QSize full) {
        qint32 W = 0, H = 0;
        manager->GetResampleSize(full.width(), full.height(), request, W, H);
        // 1.4 times the size: the reader's scaled transform has already filtered the picture, and
        // with that much left to the resampler the output stays within a level of a full decode
        // (nearer 1 it drifts to 1.5 levels). 12 MP and 8 MP photos fitted into 1024 x 768 still
        // decode at 1/2, 24 MP ones at 1/4.
        return QSize(qCeil(1.4 * qMax(1, W)), qCeil(1.4 * qMax(1, H)));
    };
}

void SourceReader::stop()
{
    prefetch_.cancel();
    frames_.reset();
}

int SourceReader::framesOf(const QString &source, bool &multiFrame)
{
    frames_.reset();
    // The type comes from the file's first and last bytes: a whole picture is left to its read
    // ahead, which reads it once.
    ImageFileType type = ImageFileType::Unknown;
    (void)DetectFileType(source, type);
    multiFrame = type == ImageFileType::Gif || type == ImageFileType::Tiff;
    if (!multiFrame)
        return 1;
    frames_ = std::make_unique<FrameSource>(source);
    int frames = 1;
    if (!frames_->count(frames).ok())
        frames = 1; // the load reports why the file cannot be read
    return frames;
}
