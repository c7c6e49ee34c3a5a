#include "engine/ConversionChecks.h"

#include "imaging/resize/TQxResizeManager.h"
#include "util/FileSystem.h"

void CheckSourcesExist(QStringList &SrcFiles, QStringList *DesFiles, UserPrompts &Prompts, const QString &Caption)
{
    bool skipAll = false;
    for (qsizetype n = SrcFiles.size() - 1; n >= 0; --n) {
        if (RegularFileExists(SrcFiles[n]))
            continue;
        if (!skipAll) {
            const MessageButton answer = Prompts.showMessage(QStringLiteral("Source file does't exist.Skip all?"), Caption,
                                                             MessageIcon::Error, MessageButton::OK | MessageButton::Cancel);
            if (answer != MessageButton::OK) {
                SrcFiles.clear();
                if (DesFiles)
                    DesFiles->clear();
                return;
            }
            skipAll = true;
        }
        SrcFiles.removeAt(n);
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
    manager->GetTargertSize(PSizeInfo, PBorder, Params, width, height);
    if (width <= kMaxOutputSide && height <= kMaxOutputSide)
        return true;
    const QString text = QStringLiteral("Some output image(s) size exceeded 9999 x 9999 pixel,") +
                         QStringLiteral("which may casue conversion failure.") + QChar(13) +
                         QStringLiteral("Click OK to continue or cancel the conversion.");
    return Prompts.showMessage(text, Caption, MessageIcon::Warning, MessageButton::OK | MessageButton::Cancel) ==
           MessageButton::OK;
}
