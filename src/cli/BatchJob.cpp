/*
 * Runs one batch conversion from parsed options. It resolves and creates the output folder, fills
 * a ConversionJob with the format record, the resize and the border, and collects the source
 * pictures. It then attaches the step records, names the outputs and hands the info to
 * TQxImageManager. The one BatchPrompts object is shared by every stage: its cancel flag is
 * checked after collection, after naming and after conversion, and its failure count helps decide
 * the exit status.
 */
#include "cli/BatchJob.h"

#include "cli/StepRecords.h"
#include "engine/ConversionJob.h"
#include "engine/OutputNaming.h"
#include "engine/TQxImageManager.h"
#include "imaging/io/CodecRegistry.h"
#include "util/FileSystem.h"
#include "util/FolderScan.h"
#include "util/UnitUtility.h"

#include <QDir>

#include <cstdio>

namespace {

// Used three times: as the job's program name, by output naming, and as the engine's caption.
const QString kProgramName = QStringLiteral("Velmoz Image Resizer");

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
    // A relative folder is resolved against the working directory, so "out" run from /work becomes
    // /work/out before it is created or stored in the job.
    o.outputFolder = QDir::current().absoluteFilePath(o.outputFolder);
    QString reason;
    // A failed ForceFolders is tolerated when the folder exists anyway. Only when both fail does
    // the run stop with status 1, before any source is scanned.
    if (!ForceFolders(o.outputFolder, &reason) && !DirectoryExists(o.outputFolder)) {
        std::fprintf(stderr, "velmoz-batch: cannot create the output folder %s: %s\n",
                     o.outputFolder.toUtf8().constData(), reason.toUtf8().constData());
        return beSomeNotConverted;
    }

    ConversionJob job;
    job.setFormat(o.formatRecord);
    // The parser rejects --size together with --percent, so at most one branch runs. With neither,
    // no resize is set.
    if (o.box) {
        TBySizeInfo bySize;
        bySize.Width = float(o.box->width());
        bySize.Height = float(o.box->height());
        bySize.Unit = o.unit;
        bySize.Resolution = o.resolution;
        bySize.Rule = o.rule;
        bySize.Switch = o.switchBox;
        bySize.Mode = o.mode;
        bySize.Filter = o.filter;
        bySize.Background = o.background;
        job.setResize(bySize);
    } else if (o.percent) {
        // A per-cent resize carries only the filter; rule, unit, mode and background are not used.
        job.setResize(TByPercentInfo{*o.percent, o.filter});
    }
    if (o.steps.border)
        job.setBorder(*o.steps.border);

    TConvertInfo &info = job.info();
    info.ProgramName = kProgramName;
    info.DesFolder = o.outputFolder;
    info.SrcFiles = CollectSources(o.sources, o.recursive, [&prompts] { return prompts.isCancel(); });
    // Checked before the list is used, because a cancelled scan leaves it incomplete.
    if (prompts.cancelled())
        return beCancelled;
    info.ImageCount = int(info.SrcFiles.size());
    info.InOneDoc = !o.documentName.isEmpty();
    // In one-document mode the edit name is the document name. Otherwise it is the text given with
    // --name text:.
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

    // Per-file output names are built only without --one-document, and naming may also end in a
    // cancel.
    if (!info.InOneDoc) {
        info.DesFiles = BuildOutputNames(info.SrcFiles, info, prompts, kProgramName,
                                         [] { return QDateTime::currentDateTime(); });
        if (prompts.cancelled())
            return beCancelled;
    }

    TQxImageManager engine(prompts);
    engine.Caption = kProgramName;
    engine.ShrinkOnLoad = o.shrinkOnLoad;
    const TConvertReturnInfo result = engine.ConvertImages(info);

    if (!o.quiet && result.Total > 0)
        std::printf("%d/%d image(s) are converted.\n", result.Converted, result.Total);
    if (prompts.cancelled())
        return beCancelled;
    // Every count must agree. For example, 5 sources with only 4 output names give status 1 even
    // when all 4 images converted, and so does any failure the prompts counted.
    const bool everyOne = result.Total > 0 && result.Converted == result.Total && prompts.failures() == 0 &&
                          (info.InOneDoc || info.DesFiles.size() == info.SrcFiles.size());
    return everyOne ? beAllConverted : beSomeNotConverted;
}
