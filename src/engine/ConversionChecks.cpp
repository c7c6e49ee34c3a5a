/*
 * Checks a conversion before and during its run, asking the user through UserPrompts where a
 * choice is needed. Record checks return a reason rather than prompting, while the source and size
 * checks return only after the user's answer.
 */
#include "engine/ConversionChecks.h"

#include "imaging/pipeline/TQxBorderManager.h"
#include "imaging/resize/TQxResizeManager.h"
#include "records/FormatOptions.h"
#include "util/FileSystem.h"

#include <QCoreApplication>

std::optional<QString> CheckJobRecords(const TConvertInfo &Info)
{
    // The format record must belong to the job's own format; a mismatch is reported before the
    // record's ranges are checked.
    if (Info.PFormatInfo && FormatOf(*Info.PFormatInfo) != Info.Format)
        return QCoreApplication::translate("ConversionMessages", "The options given are those of %1, not of %2")
            .arg(FormatName(FormatOf(*Info.PFormatInfo)), FormatName(Info.Format));
    if (Info.PFormatInfo)
        if (std::optional<QString> reason = CheckFormatRecord(*Info.PFormatInfo))
            return reason;
    if (Info.PSizeInfo && Info.PSizeInfo->hasRequest() && !ResizeManagerInstance())
        return QCoreApplication::translate("ConversionMessages",
                   "A resize was asked for, but there is nothing to resize with");
    if (Info.PBorder && Info.PBorder->ApplyBorder && !BorderManagerInstance())
        return QCoreApplication::translate("ConversionMessages",
                   "A border was asked for, but there is nothing to add it with");
    return std::nullopt;
}

void CheckSourcesExist(QStringList &SrcFiles, QStringList *DesFiles, UserPrompts &Prompts, const QString &Caption)
{
    bool skipAll = false;
    // Walking from the end lets removeAt drop entry n without shifting the entries still to be
    // visited.
    for (qsizetype n = SrcFiles.size() - 1; n >= 0; --n) {
        if (RegularFileExists(SrcFiles[n]))
            continue;
        if (!skipAll) {
            // The question is asked only at the first missing source. OK skips that source and
            // every later missing one; any other answer empties both lists and stops.
            const MessageButton answer =
                Prompts.showMessage(MessageId::MissingSourcesSkipAll, QCoreApplication::translate("ConversionMessages",
                                                                          "Source file does't exist.Skip all?"),
                                    Caption, MessageIcon::Error, MessageButton::OK | MessageButton::Cancel);
            if (answer != MessageButton::OK) {
                SrcFiles.clear();
                if (DesFiles)
                    DesFiles->clear();
                return;
            }
            skipAll = true;
        }
        SrcFiles.removeAt(n);
        // DesFiles may be shorter than SrcFiles, so a source past its end is dropped alone.
        if (DesFiles && n < DesFiles->size())
            DesFiles->removeAt(n);
    }
}

bool CheckOutputSize(const TResizeInfo *PSizeInfo, const TBorderInfo *PBorder, const IOParams &Params,
                     UserPrompts &Prompts, const QString &Caption)
{
    const TQxResizeManager *manager = ResizeManagerInstance();
    if (!PSizeInfo || !manager)
        return true;
    qint32 width = 0, height = 0;
    // The final width and height come from the resize and border records. A result of 12000 x 800,
    // for example, exceeds kMaxOutputSide on width and asks the user.
    manager->GetTargertSize(PSizeInfo, PBorder, Params, width, height);
    if (width <= kMaxOutputSide && height <= kMaxOutputSide)
        return true;
    const QString text = QCoreApplication::translate("ConversionMessages",
                             "Some output image(s) size exceeded 9999 x 9999 pixel,") +
                         QCoreApplication::translate("ConversionMessages",
                             "which may casue conversion failure.") + QChar(13) +
                         QCoreApplication::translate("ConversionMessages",
                             "Click OK to continue or cancel the conversion.");
    return Prompts.showMessage(MessageId::OutputTooLarge, text, Caption, MessageIcon::Warning,
                               MessageButton::OK | MessageButton::Cancel) ==
           MessageButton::OK;
}
