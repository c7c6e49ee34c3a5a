#include "engine/TQxImageManager.h"

#include "engine/ConversionChecks.h"
#include "engine/DocumentJob.h"
#include "engine/PerFileJob.h"

#include <QScopeGuard>

TQxImageManager::TQxImageManager(UserPrompts &prompts) : job_(prompts, Caption)
{
    job_.pipeline.WatermarkStep = [this](qint32 Index, const TConvertInfo &Info) {
        SetWatermarkCounter(Index, Info.PWMInfo);
        WatermarkStep(Info.PWMInfo);
    };
    job_.prepareWatermarks = [this](const TWatermarkInfo *PWMInfo) { PrepareWatermarkLayers(PWMInfo); };
}

TConvertReturnInfo TQxImageManager::ConvertImages(TConvertInfo Info)
{
    // A job that would run otherwise than asked is not run at all.
    if (const std::optional<QString> reason = CheckJobRecords(Info)) {
        job_.showError(MessageId::JobRefused, *reason);
        return {};
    }
    CheckSourcesExist(Info.SrcFiles, Info.InOneDoc ? nullptr : &Info.DesFiles, job_.prompts, Caption);
    if (Info.SrcFiles.isEmpty())
        return {};
    // The job's layers and margins must not outlive it, also when it ends by an exception.
    const auto cleanUp = qScopeGuard([this] {
        RemoveWatermarkLayers();
        job_.pipeline.FBlankScale = TBlankScale{};
    });
    const SourceReader::Choices reading{ShrinkOnLoad, DecodeAhead};
    if (Info.InOneDoc)
        return DocumentJob(job_, Info, reading).run();
    return PerFileJob(job_, Info, reading).run();
}
