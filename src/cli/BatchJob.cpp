#include "cli/BatchJob.h"

#include "cli/StepRecords.h"
#include "engine/OutputNaming.h"
#include "engine/TQxImageManager.h"
#include "imaging/pipeline/TQxBorderManager.h"
#include "imaging/resize/TQxResizeManager.h"
#include "util/FileSystem.h"
#include "util/FolderScan.h"
#include "util/UnitUtility.h"

#include <QDir>

#include <cstdio>

namespace {

const QString kProgramName = QStringLiteral("Velmoz Image Resizer");

void *formatRecord(BatchOptions &o)
{
    switch (o.format) {
    case ifJpg: return &o.jpg;
    case ifBmp: return &o.bmp;
    case ifPng: return &o.png;
    case ifPdf: return &o.pdf;
    case ifTga: return &o.tga;
    case ifTiff: return &o.tiff;
    case ifGif: return &o.gif;
    case ifPsd: return &o.psd;
    case ifPcx: return &o.pcx;
    case ifIco: return &o.ico;
    }
    return nullptr;
}

// The program-wide services of the engine's steps, there for one job only.
class JobServices {
public:
    JobServices()
    {
        SetResizeManagerInstance(&resize_);
        SetBorderManagerInstance(&border_);
    }
    ~JobServices()
    {
        SetResizeManagerInstance(nullptr);
        SetBorderManagerInstance(nullptr);
    }
    JobServices(const JobServices &) = delete;
    JobServices &operator=(const JobServices &) = delete;

private:
    TQxResizeManager resize_;
    TQxBorderManager border_;
};

} // namespace

QStringList CollectSources(const QStringList &sources, bool recursive, const std::function<bool()> &cancelled)
{
    // One scan for all sources: a folder given twice, or inside another one, is listed once.
    FolderScan scan(IsSupportedImageFile, cancelled);
    QStringList files;
    for (const QString &source : sources) {
        if (!DirectoryExists(source))
            files << source; // a missing one is reported by the job
        else if (!scan.scan(source, recursive, files))
            break;
    }
    return files;
}

int RunBatch(const BatchOptions &given, BatchPrompts &prompts)
{
    BatchOptions o = given;
    o.outputFolder = QDir::current().absoluteFilePath(o.outputFolder);
    QString reason;
    if (!ForceFolders(o.outputFolder, &reason) && !DirectoryExists(o.outputFolder)) {
        std::fprintf(stderr, "velmoz-batch: cannot create the output folder %s: %s\n",
                     o.outputFolder.toUtf8().constData(), reason.toUtf8().constData());
        return beSomeNotConverted;
    }

    TBySizeInfo bySize;
    bySize.Width = o.box ? float(o.box->width()) : 0;
    bySize.Height = o.box ? float(o.box->height()) : 0;
    bySize.Unit = o.unit;
    bySize.Resolution = o.resolution;
    bySize.Rule = o.rule;
    bySize.Switch = o.switchBox;
    bySize.Mode = o.mode;
    bySize.Filter = o.filter;
    bySize.Background = o.background;
    TByPercentInfo byPercent{o.percent.value_or(100), o.filter};
    TResizeInfo resize;
    resize.ResizeType = o.percent ? rtByPercent : rtBySize;
    resize.PInfo = o.box ? static_cast<void *>(&bySize) : o.percent ? static_cast<void *>(&byPercent) : nullptr;

    TConvertInfo info;
    info.ProgramName = kProgramName;
    info.DesFolder = o.outputFolder;
    info.Format = o.format;
    info.SrcFiles = CollectSources(o.sources, o.recursive, [&prompts] { return prompts.isCancel(); });
    if (prompts.cancelled())
        return beCancelled;
    info.ImageCount = int(info.SrcFiles.size());
    info.PFormatInfo = formatRecord(o);
    info.PSizeInfo = &resize;
    info.InOneDoc = !o.documentName.isEmpty();
    info.EdtName = info.InOneDoc ? o.documentName : o.nameText;
    info.PreNameIdx = o.prefix;
    info.sufNameIdx = o.suffix;
    if (info.SrcFiles.isEmpty()) {
        std::fprintf(stderr, "velmoz-batch: no pictures found in the sources\n");
        return beSomeNotConverted;
    }
    StepRecords steps(o.steps);
    steps.AttachTo(info);
    if (const QString warning = MissingFontWarning(o.steps); !warning.isEmpty())
        std::fprintf(stderr, "velmoz-batch: %s\n", warning.toUtf8().constData());

    if (!info.InOneDoc) {
        info.DesFiles = BuildOutputNames(info.SrcFiles, info, prompts, kProgramName,
                                         [] { return QDateTime::currentDateTime(); });
        if (prompts.cancelled())
            return beCancelled;
    }

    TConvertReturnInfo result;
    {
        JobServices services;
        TQxImageManager engine(prompts);
        engine.Caption = kProgramName;
        engine.ShrinkOnLoad = o.shrinkOnLoad;
        result = engine.ConvertImages(info);
    }

    if (!o.quiet && result.Total > 0)
        std::printf("%d/%d image(s) are converted.\n", result.Converted, result.Total);
    if (prompts.cancelled())
        return beCancelled;
    const bool everyOne = result.Total > 0 && result.Converted == result.Total && prompts.failures() == 0 &&
                          (info.InOneDoc || info.DesFiles.size() == info.SrcFiles.size());
    return everyOne ? beAllConverted : beSomeNotConverted;
}
