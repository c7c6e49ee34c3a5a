#include "engine/TQxImageManager.h"

#include "engine/ConversionChecks.h"
#include "engine/DealStr.h"
#include "imaging/io/ImageIO.h"
#include "records/MiniModeControls.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

namespace {

const QString kConverting = QStringLiteral("Converting...");

QString frameName(const QString &destination, int k)
{
    const qsizetype slash = destination.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? destination.left(slash) : QString();
    const qsizetype dot = destination.lastIndexOf(u'.');
    const QString ext = dot > slash ? destination.mid(dot) : QString();
    return folder + u'/' + ExtractFileTitle(destination) + u'(' + QString::number(k) + u')' + ext;
}

} // namespace

TConvertReturnInfo TQxImageManager::ConvertImages(TConvertInfo Info)
{
    TConvertReturnInfo result;
    CheckSourcesExist(Info.SrcFiles, Info.InOneDoc ? nullptr : &Info.DesFiles, prompts_, Caption);
    if (Info.SrcFiles.isEmpty())
        return result;
    if (Info.InOneDoc)
        RunSingleDocument(Info, result);
    else
        RunPerFile(Info, result);
    pipeline_.FBlankScale = TBlankScale{};
    return result;
}

void TQxImageManager::IOProgress(int)
{
    prompts_.processEvents();
    if (conversionShown_ && !saving_ && prompts_.isCancel())
        io_.abort();
}

void TQxImageManager::showError(const QString &text)
{
    prompts_.showMessage(text, Caption, MessageIcon::Error, MessageButton::OK);
}

bool TQxImageManager::load(const QString &source, const ReadOptions &options)
{
    io_.reset();
    const IOResult result = LoadImageFile(source, options, FIevt, io_);
    if (result.status == IOStatus::CannotOpen)
        showError(QStringLiteral("Can not open file:") + source);
    return result.ok();
}

bool TQxImageManager::save(const QString &path, const QString &reportedName)
{
    io_.reset();
    saving_ = true;
    const IOResult result = SaveImageFile(path, FIevt, io_);
    saving_ = false;
    if (result.status == IOStatus::CannotCreate)
        showError(QStringLiteral("Can not create file:") + reportedName);
    return result.ok();
}

bool TQxImageManager::countSource(const TConvertInfo &Info, TConvertReturnInfo &Result)
{
    if (Info.ConvertMode == cmNormalMode) {
        prompts_.stepProgress(1);
        if (prompts_.isCancel())
            return false;
    } else if (Info.Progress) {
        Info.Progress->stepIt();
    }
    ++Result.Converted;
    prompts_.processEvents();
    return true;
}

TQxImageManager::Outcome TQxImageManager::convertFrames(const TConvertInfo &Info, int i, int frames)
{
    const QString &destination = Info.DesFiles[i];
    bool anyWritten = false;
    for (int k = 0; k < frames; ++k) {
        ReadOptions options;
        options.ImageIndex = k;
        if (!load(Info.SrcFiles[i], options))
            continue;
        if (!CheckOutputSize(Info.PSizeInfo, Info.PBorder, FIevt.Params, prompts_, Caption))
            return Outcome::EndJob;
        pipeline_.ProcessImage(kAllSteps, i, Info);
        // Frames after the first go beside it as name(k).ext, as does every frame when the
        // destination existed before.
        const QString path = PathEntryExists(destination) ? frameName(destination, k) : destination;
        anyWritten = save(path, destination) || anyWritten;
    }
    // A source counts once, and only when at least one of its frames was written.
    return anyWritten ? Outcome::Counted : Outcome::PassedOver;
}

TQxImageManager::Outcome TQxImageManager::convertWhole(const TConvertInfo &Info, int i, const ReadOptions &options)
{
    if (!load(Info.SrcFiles[i], options))
        return Outcome::PassedOver;
    if (!CheckOutputSize(Info.PSizeInfo, Info.PBorder, FIevt.Params, prompts_, Caption))
        return Outcome::EndJob;
    pipeline_.ProcessImage(kAllSteps, i, Info);
    return save(Info.DesFiles[i], Info.DesFiles[i]) ? Outcome::Counted : Outcome::PassedOver;
}

void TQxImageManager::RunPerFile(const TConvertInfo &Info, TConvertReturnInfo &Result)
{
    Result = TConvertReturnInfo{};
    if (Info.DesFiles.isEmpty())
        return;
    Result.Total = Info.ImageCount;
    if (Info.ConvertMode == cmNormalMode) {
        prompts_.showProgress(int(Info.DesFiles.size()), kConverting);
        conversionShown_ = true;
    }
    prompts_.processEvents();

    bool skipAllMissing = false;
    const int count = int(qMin(Info.DesFiles.size(), Info.SrcFiles.size()));
    for (int i = 0; i < count; ++i) {
        if (Info.DesFiles[i] == kSkipEntry)
            continue;
        const QString &source = Info.SrcFiles[i];
        if (!RegularFileExists(source)) {
            if (skipAllMissing)
                continue;
            if (prompts_.showMessage(QStringLiteral("Source file does not exist. Skip all?"), Caption,
                                     MessageIcon::Warning, MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
                break;
            skipAllMissing = true;
            continue;
        }
        if (Info.ConvertMode == cmMiniMode && Info.lbl_FileName) {
            MiniFileLabel &label = *Info.lbl_FileName;
            label.setCaption(DealStr(QStringLiteral("Converting: ") + source,
                                     [&label](const QString &text) { return label.textWidth(text); }, label.width()));
        }

        ImageFileType type = ImageFileType::Unknown;
        (void)DetectFileType(source, type);
        Outcome outcome;
        if (type == ImageFileType::Gif || type == ImageFileType::Tiff) {
            int frames = 0;
            if (!CountImages(source, frames).ok())
                frames = 1; // the load reports why the file cannot be read
            outcome = convertFrames(Info, i, frames);
        } else {
            ReadOptions options;
            options.RawUseCameraWB = true;
            options.RawQuickInterpolate = false;
            outcome = convertWhole(Info, i, options);
        }
        if (outcome == Outcome::EndJob)
            break;
        if (outcome == Outcome::Counted && !countSource(Info, Result))
            break;
    }
    if (conversionShown_) {
        prompts_.closeProgress();
        conversionShown_ = false;
    }
}

void TQxImageManager::RunSingleDocument(const TConvertInfo &Info, TConvertReturnInfo &Result)
{
    Result = TConvertReturnInfo{};
    if (Info.EdtName.isEmpty()) {
        prompts_.showMessage(QStringLiteral("File name can't be empty"), Caption, MessageIcon::Warning, MessageButton::OK);
        return;
    }
    // Single-document jobs are not built yet: nothing is written and the counts stay 0.
}
