#include "cli/BatchJob.h"

#include "cli/StepRecords.h"
#include "engine/OutputNaming.h"
#include "engine/TQxImageManager.h"
#include "imaging/pipeline/TQxBorderManager.h"
#include "imaging/resize/TQxResizeManager.h"
#include "util/FileSystem.h"
#include "util/NativePath.h"
#include "util/UnitUtility.h"

#include <QDir>

#include <dirent.h>

#include <cstdio>

namespace {

const QString kProgramName = QStringLiteral("Velmoz Image Resizer");

void scanFolder(const QString &folder, bool recursive, QStringList &out)
{
    QStringList files, folders;
    if (DIR *dir = ::opendir(ToNativePath(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QString name = FromNativePath(QByteArray(entry->d_name));
            if (name == u"." || name == u"..")
                continue;
            const QString path = AddTrailingSeparator(folder) + name;
            if (DirectoryExists(path))
                folders << path;
            else if (IsSupportedImageFile(name) && RegularFileExists(path))
                files << path;
        }
        ::closedir(dir);
    }
    files.sort();
    out << files;
    if (recursive) {
        folders.sort();
        for (const QString &sub : folders)
            scanFolder(sub, true, out);
    }
}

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
    case ifPsd: return nullptr;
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

QStringList CollectSources(const QStringList &sources, bool recursive)
{
    QStringList files;
    for (const QString &source : sources) {
        if (DirectoryExists(source))
            scanFolder(RemoveTrailingSeparators(source).isEmpty() ? source : RemoveTrailingSeparators(source),
                       recursive, files);
        else
            files << source; // a missing one is reported by the job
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
    info.SrcFiles = CollectSources(o.sources, o.recursive);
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
