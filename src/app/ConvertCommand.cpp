/*
 * Runs the convert panel's commands against the main window it is built with. ConvertClick checks
 * the image list and the destination, fills a ConversionJob's info from the format, rename and
 * resize panels, and hands that info to the window's image manager. During the job the controls
 * are disabled and thumbnails paused. destinationFolder expands the box's text, and that one
 * result feeds checkDestination, the job, the folder history and, through reportCompletion,
 * OpenDesFolderClick. SelectFolderClick writes into the same box through the convert panel.
 */
#include "app/ConvertCommand.h"

#include "app/ConvertPanel.h"
#include "app/FormatPanels.h"
#include "app/ImageListPanel.h"
#include "app/RenamePanel.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"
#include "engine/ConversionJob.h"
#include "engine/ui/TconvertCompletedDlg.h"
#include "imagelist/ui/TselectFolderDlg.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"
#include "util/UserPath.h"

#include <QAction>
#include <QScopeGuard>
#include <QUrl>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

ConvertCommand::ConvertCommand(TmainForm &window)
    : window_(window)
{
    // The default picker starts from the image list's recursive setting. Whatever the dialog does
    // with that flag stays in this local; only the folder goes back through the reference.
    selectFolder = [this](QString &folder) {
        bool recursive = window_.imageList->bRecursive();
        return SelectFolder(folder, recursive, window_.skinName, kFolderShowOk | kFolderShowCancel,
                            tr("Select a folder"), &window_);
    };
}

QString ConvertCommand::destinationFolder() const
{
    return ExpandUserPath(window_.convertPanel->destination());
}

bool ConvertCommand::checkDestination(const QString &folder)
{
    const QString recommend = tr("We recommend you change a directory to save image(s).");
    // A missing folder passes only when the user answers Yes and ForceFolders succeeds. Every
    // other refusal has already been reported to the user by the time false is returned.
    switch (CheckFolderAccess(folder)) {
    case faEmptyPath:
        window_.showError(tr("The specified destination folder can't be empty."), MessageButton::Yes);
        return false;
    case faAccessDenied:
        window_.showError(tr("Access is denied.") + kLineBreak + recommend);
        return false;
    case faNotFound: {
        const QString question =
            tr("The specified destination folder does not exist.") + kLineBreak + tr("Do you want to create it? ");
        if (window_.showError(question, MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
            return false;
        if (!ForceFolders(folder)) {
            window_.showError(tr("Failed to create specified folder.") + kLineBreak + recommend);
            return false;
        }
        return true;
    }
    case faWritable:
        break;
    }
    return true;
}

void ConvertCommand::ConvertClick()
{
    TmainForm &w = window_;
    // Without an image manager no job can run, so the click stops before touching the list or the
    // destination.
    if (!w.imageManager) {
        window_.showError(tr("ImageManager.dll is invalid."));
        return;
    }
    // An empty list first opens the add-images command. If the user still adds nothing, the click
    // ends quietly with no message.
    if (w.imageModel.count() == 0) {
        w.imageList->AddImageSelectedClick();
        if (w.imageModel.count() == 0)
            return;
    }
    // The box's text is read once: the checks, the job and the history all use this one path.
    const QString folder = destinationFolder();
    // Writes the expanded path back, so the box shows the very path the job and the history will
    // use.
    if (!folder.isEmpty() && folder != w.convertPanel->destination())
        w.convertPanel->setDestination(folder);
    if (!checkDestination(folder))
        return;

    ConversionJob job;
    TConvertInfo &info = job.info();
    info.ProgramName = w.programInfo ? w.programInfo->AppName : w.windowTitle();
    info.ImageCount = w.imageModel.count();
    info.Format = w.format;
    // When all images go into one document, the name comes from the format panel's document name,
    // not from the rename panel.
    info.InOneDoc = w.formatPanels->inOneDocument(w.format);
    info.DesFolder = folder;
    info.PreNameIdx = w.gp_rename->PreNameIdx();
    info.sufNameIdx = w.gp_rename->sufNameIdx();
    // Names longer than a file name may be are cut by the naming itself, to whole characters.
    info.EdtName = info.InOneDoc ? w.formatPanels->documentName(w.format) : w.gp_rename->EdtName();
    info.SrcFiles = w.imageModel.fileNames();
    info.ConvertMode = cmNormalMode;
    // Per-file output names are built only when images are not combined into one document. The
    // clock member lets tests fix any date the rename rule uses.
    if (!info.InOneDoc)
        info.DesFiles = BuildOutputNames(info.SrcFiles, info, w.prompts, info.ProgramName, clock);
    // When the format panel builds no record, the job keeps its default format settings.
    if (const std::optional<TFormatInfo> record =
            w.formatPanels->BuildFormatInfo(w.format, w.programInfo ? w.programInfo->AppName : QString()))
        job.setFormat(*record);
    job.setResize(w.gp_resize->BuildResizeInfo());

    TConvertReturnInfo result;
    {
        // The window comes back even when the job ends with an error.
        w.SetControlsEnabled(false);
        w.imageList->setThumbnailsPaused(true);
        // The guard re-enables the thumbnails and the controls when this block is left, however
        // ConvertImages ends.
        const auto restore = qScopeGuard([&w] {
            w.imageList->setThumbnailsPaused(false);
            w.SetControlsEnabled(true);
        });
        result = w.imageManager->ConvertImages(info);
    }
    // No completion dialog is shown while the window is closing.
    if (!w.closePending())
        reportCompletion(result.Converted, result.Total);
    // The folder is remembered after the dialog, even when nothing was converted.
    w.desFolderDir = folder;
    w.convertPanel->rememberFolder(folder);
}

void ConvertCommand::reportCompletion(qint32 converted, qint32 total)
{
    TmainForm &w = window_;
    // A job with no images, or a dialog the user switched off, shows nothing.
    if (total <= 0 || !w.bAlwaysShow)
        return;
    TconvertCompletedDlg dialog(&w);
    dialog.Initialize(w.skinName, tr("%1/%2 image(s) are converted.").arg(converted).arg(total));
    const bool open = dialog.exec() == QDialog::Accepted;
    // Accepting opens the destination only when at least one image was converted; for 0/3 it does
    // not.
    if (open && converted > 0)
        OpenDesFolderClick();
    // The dialog's check box sets both the flag and the menu item, which keeps the two in step.
    w.bAlwaysShow = dialog.AlwaysShow();
    w.mni_Alwaysshowdialogwhenconvertioniscompleted->setChecked(w.bAlwaysShow);
}

void ConvertCommand::SelectFolderClick()
{
    // The picker starts from the image list's remembered folder. That folder is stored back even
    // on Cancel, when the picker has left it unchanged.
    QString folder = window_.imageList->selFolderDir();
    const bool chosen = selectFolder(folder);
    window_.imageList->setSelFolderDir(folder);
    if (chosen)
        window_.convertPanel->setDestination(ExpandUserPath(folder));
}

void ConvertCommand::OpenDesFolderClick()
{
    const QString folder = destinationFolder();
    // Only an existing folder is handed to the desktop; an empty box is reported the same way.
    if (folder.isEmpty() || !DirectoryExists(folder)) {
        window_.showError(tr("The destination folder does't exist."));
        return;
    }
    window_.openUrl(QUrl::fromLocalFile(folder));
}
