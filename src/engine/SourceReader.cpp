#include "engine/SourceReader.h"

#include "imaging/io/ImageIO.h"
#include "imaging/resize/TQxResizeManager.h"
#include "util/FileSystem.h"

#include <QCoreApplication>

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
    const bool loaded = layout == Layout::Frames ? loadNow(source, options) : loadAhead(source, options);
    // Only now, with this source's own read taken, may the next one start.
    if (options.ImageIndex == 0)
        readNextAhead(i, options);
    return loaded;
}

bool SourceReader::loadNow(const QString &source, const ReadOptions &options)
{
    job_.io.reset();
    return report(source, LoadImageFile(source, options, job_.image, job_.io));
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

void SourceReader::readNextAhead(int i, const ReadOptions &options)
{
    if (!choices_.decodeAhead)
        return;
    // A per-file job passes over the sources without a destination.
    const QStringList &sources = info_.SrcFiles;
    const int count = int(info_.InOneDoc ? sources.size() : qMin(info_.DesFiles.size(), sources.size()));
    QStringList next;
    for (int j = i + 1; j < count && next.size() < SourcePrefetch::window(); ++j)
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
        return QSize(2 * qMax(1, W), 2 * qMax(1, H));
    };
}

int SourceReader::framesOf(const QString &source, bool &multiFrame)
{
    ImageFileType type = ImageFileType::Unknown;
    (void)DetectFileType(source, type);
    multiFrame = type == ImageFileType::Gif || type == ImageFileType::Tiff;
    int frames = 1;
    if (multiFrame && !CountImages(source, frames).ok())
        frames = 1; // the load reports why the file cannot be read
    return frames;
}
