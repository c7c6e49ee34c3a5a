/*
 * Holds what one job run shares: the work image and its pipeline, the IO context of the file
 * operation under way, and whether the progress dialog is shown. begin has to come before the
 * per-source calls and end after them, because cancelRequested, breathe and end consult Cancel
 * only while conversionShown_ is set, and begin sets it only in the normal mode. Writes go through
 * write, which raises writing_ so that breathe leaves them running; save and process report their
 * own failures through prompts.
 */
#include "engine/JobContext.h"

#include "engine/ConversionChecks.h"
#include "engine/DealStr.h"
#include "imaging/io/ImageIO.h"
#include "records/MiniModeControls.h"
#include "util/FileSystem.h"

#include <QCoreApplication>
#include <QScopeGuard>

JobContext::JobContext(UserPrompts &prompts, const QString &caption) : prompts(prompts), caption(caption)
{
    // The pipeline's breathing only pumps events; unlike breathe it never aborts the IO context.
    pipeline.Breathe = [this] { this->prompts.processEvents(); };
}

void JobContext::breathe()
{
    prompts.processEvents();
    // Cancel aborts only a load: while write has writing_ raised the file is let finish, and
    // outside the normal mode no dialog exists, so Cancel is never looked at.
    if (conversionShown_ && !writing_ && prompts.isCancel())
        io.abort();
}

void JobContext::begin(const TConvertInfo &Info, int steps)
{
    // Only the normal mode owns a progress dialog; other modes leave conversionShown_ false, so
    // cancelRequested and end report no Cancel for them.
    if (Info.ConvertMode == cmNormalMode) {
        prompts.showProgress(steps, ProgressKind::Converting);
        conversionShown_ = true;
    }
    prompts.processEvents();
    if (prepareWatermarks)
        prepareWatermarks(Info.PWMInfo);
}

bool JobContext::end()
{
    if (!conversionShown_)
        return false;
    // Cancel is read before closeProgress, and conversionShown_ is cleared so a second end returns
    // false.
    const bool cancelled = prompts.isCancel();
    prompts.closeProgress();
    conversionShown_ = false;
    return cancelled;
}

bool JobContext::cancelRequested()
{
    return conversionShown_ && prompts.isCancel();
}

bool JobContext::stepAfterSource(const TConvertInfo &Info)
{
    if (Info.ConvertMode == cmNormalMode) {
        prompts.stepProgress(1);
        if (prompts.isCancel())
            return false;
    } else if (Info.Progress) {
        // The bar lent by a caller is only stepped; it offers no Cancel, so this branch always
        // goes on.
        Info.Progress->stepIt();
    }
    return true;
}

SourceState JobContext::checkSource(const QString &source, bool &skipAllMissing)
{
    if (RegularFileExists(source))
        return SourceState::Present;
    // After one Yes, the caller's flag makes every later missing source pass over without asking;
    // anything but Yes ends the job.
    if (skipAllMissing)
        return SourceState::PassOver;
    if (prompts.showMessage(MessageId::MissingSourceSkipAll, QCoreApplication::translate("ConversionMessages",
                                                                 "Source file does not exist. Skip all?"),
                            caption, MessageIcon::Warning, MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        return SourceState::EndJob;
    skipAllMissing = true;
    return SourceState::PassOver;
}

void JobContext::showConvertingName(const TConvertInfo &Info, const QString &source)
{
    if (Info.ConvertMode != cmMiniMode || !Info.lbl_FileName)
        return;
    MiniFileLabel &label = *Info.lbl_FileName;
    label.setCaption(DealStr(QCoreApplication::translate("ConversionMessages", "Converting: ") + source,
                             [&label](const QString &text) { return label.textWidth(text); }, label.width()));
}

void JobContext::showError(MessageId id, const QString &text)
{
    prompts.showMessage(id, text, caption, MessageIcon::Error, MessageButton::OK);
}

bool JobContext::checkOutputSize(const TConvertInfo &Info)
{
    return CheckOutputSize(Info.PSizeInfo, Info.PBorder, image.Params, prompts, caption);
}

bool JobContext::process(quint8 steps, int i, const TConvertInfo &Info)
{
    const IOResult processed = pipeline.ProcessImage(steps, i, Info);
    if (!processed.ok())
        prompts.reportFailure(Info.SrcFiles[i], processed.message);
    return processed.ok();
}

bool JobContext::save(const QString &path, const QString &reportedName)
{
    const IOResult result = write([&](IOContext &context) { return SaveImageFile(path, image, context); });
    // A file that cannot be created gets the short message naming reportedName; any other failure
    // the detailed report naming path.
    if (result.status == IOStatus::CannotCreate)
        showError(MessageId::CannotCreateFile, QCoreApplication::translate("ConversionMessages",
                                                   "Can not create file:") + reportedName);
    else if (!result.ok())
        prompts.reportFailure(path, result.message);
    return result.ok();
}

IOResult JobContext::write(const std::function<IOResult(IOContext &)> &operation)
{
    // Resetting first keeps an abort from an earlier load from cutting this write short.
    io.reset();
    writing_ = true;
    // The guard lowers writing_ however operation leaves, so a later Cancel can abort loads again.
    const auto done = qScopeGuard([this] { writing_ = false; });
    return operation(io);
}
