#include "engine/TQxImageManager.h"

#include "engine/ConversionChecks.h"
#include "engine/DealStr.h"
#include "engine/OutputNaming.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/OutputPreparation.h"
#include "imaging/proc/CanvasResize.h"
#include "imaging/resize/TQxResizeManager.h"
#include "records/MiniModeControls.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QScopeGuard>

namespace {

// An output path taken apart the way the name-conflict rules put it together.
struct OutputPath {
    QString folder; // with its trailing separator
    QString title;
    QString ext; // with its dot
};

OutputPath splitOutputPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString title = ExtractFileTitle(path);
    return {path.left(slash + 1), title, path.mid(slash + 1 + title.size())};
}

} // namespace

TQxImageManager::TQxImageManager(UserPrompts &prompts) : prompts_(prompts)
{
    pipeline_.WatermarkStep = [this](qint32 Index, const TConvertInfo &Info) {
        SetWatermarkCounter(Index, Info.PWMInfo);
        WatermarkStep(Info.PWMInfo);
    };
    pipeline_.Breathe = [this] { prompts_.processEvents(); };
}

TConvertReturnInfo TQxImageManager::ConvertImages(TConvertInfo Info)
{
    TConvertReturnInfo result;
    // A job that would run otherwise than asked is not run at all.
    if (const std::optional<QString> reason = CheckJobRecords(Info)) {
        prompts_.showMessage(MessageId::JobRefused, *reason, Caption, MessageIcon::Error, MessageButton::OK);
        return result;
    }
    CheckSourcesExist(Info.SrcFiles, Info.InOneDoc ? nullptr : &Info.DesFiles, prompts_, Caption);
    if (Info.SrcFiles.isEmpty())
        return result;
    // The job's layers and margins must not outlive it, also when it ends by an exception.
    const auto cleanUp = qScopeGuard([this] {
        RemoveWatermarkLayers();
        pipeline_.FBlankScale = TBlankScale{};
    });
    if (Info.InOneDoc)
        RunSingleDocument(Info, result);
    else
        RunPerFile(Info, result);
    return result;
}

void TQxImageManager::IOProgress(int)
{
    prompts_.processEvents();
    if (conversionShown_ && !saving_ && prompts_.isCancel())
        io_.abort();
}

void TQxImageManager::showError(MessageId id, const QString &text)
{
    prompts_.showMessage(id, text, Caption, MessageIcon::Error, MessageButton::OK);
}

bool TQxImageManager::load(const QString &source, const ReadOptions &options)
{
    io_.reset();
    return reportLoad(source, LoadImageFile(source, options, FIevt, io_));
}

bool TQxImageManager::loadAhead(const QString &source, const ReadOptions &options)
{
    // Awaiting the read is the file operation under way: it breathes, and Cancel stops it.
    io_.reset();
    std::optional<SourcePrefetch::Loaded> ahead = prefetch_.take(source, [this] {
        IOProgress(0);
        return !io_.aborting();
    });
    if (io_.aborting())
        return false; // whatever the read brought, Cancel passes the source over silently
    if (!ahead)
        return load(source, options);
    if (ahead->result.ok()) {
        FIevt.Bitmap = std::move(ahead->image.Bitmap);
        CopyLoadedInfo(FIevt.Params, ahead->image.Params);
    }
    return reportLoad(source, ahead->result);
}

bool TQxImageManager::loadSource(const TConvertInfo &Info, int i, SourceLayout layout, const ReadOptions &options)
{
    const QString &source = Info.SrcFiles[i];
    const bool loaded = layout == SourceLayout::Frames ? load(source, options) : loadAhead(source, options);
    // Only now, with this source's own read taken, may the next one start.
    if (options.ImageIndex == 0)
        readNextAhead(Info, i, options);
    return loaded;
}

void TQxImageManager::readNextAhead(const TConvertInfo &Info, int i, const ReadOptions &options)
{
    if (!DecodeAhead)
        return;
    // A per-file job passes over the sources without a destination.
    const int count = int(Info.InOneDoc ? Info.SrcFiles.size() : qMin(Info.DesFiles.size(), Info.SrcFiles.size()));
    QStringList next;
    for (int j = i + 1; j < count && next.size() < SourcePrefetch::window(); ++j)
        if ((Info.InOneDoc || Info.DesFiles[j] != kSkipEntry) && RegularFileExists(Info.SrcFiles[j]))
            next << Info.SrcFiles[j];
    prefetch_.readAhead(next, options);
}

bool TQxImageManager::reportLoad(const QString &source, const IOResult &result)
{
    if (result.status == IOStatus::CannotOpen)
        showError(MessageId::CannotOpenFile, QStringLiteral("Can not open file:") + source);
    else if (!result.ok() && result.status != IOStatus::Aborted)
        prompts_.reportFailure(source, result.message);
    else if (result.ok() && !result.warning.isEmpty())
        prompts_.reportSalvage(source, result.warning);
    return result.ok();
}

bool TQxImageManager::process(quint8 steps, int i, const TConvertInfo &Info)
{
    const IOResult processed = pipeline_.ProcessImage(steps, i, Info);
    if (!processed.ok())
        prompts_.reportFailure(Info.SrcFiles[i], processed.message);
    return processed.ok();
}

bool TQxImageManager::save(const QString &path, const QString &reportedName)
{
    io_.reset();
    saving_ = true;
    const IOResult result = SaveImageFile(path, FIevt, io_);
    saving_ = false;
    if (result.status == IOStatus::CannotCreate)
        showError(MessageId::CannotCreateFile, QStringLiteral("Can not create file:") + reportedName);
    else if (!result.ok())
        prompts_.reportFailure(path, result.message);
    return result.ok();
}

bool TQxImageManager::cancelRequested()
{
    return conversionShown_ && prompts_.isCancel();
}

bool TQxImageManager::stepAfterSource(const TConvertInfo &Info)
{
    if (Info.ConvertMode == cmNormalMode) {
        prompts_.stepProgress(1);
        if (prompts_.isCancel())
            return false;
    } else if (Info.Progress) {
        Info.Progress->stepIt();
    }
    return true;
}

TQxImageManager::SourceState TQxImageManager::checkSource(const QString &source, bool &skipAllMissing)
{
    if (RegularFileExists(source))
        return SourceState::Present;
    if (skipAllMissing)
        return SourceState::PassOver;
    if (prompts_.showMessage(MessageId::MissingSourceSkipAll, QStringLiteral("Source file does not exist. Skip all?"),
                             Caption, MessageIcon::Warning, MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        return SourceState::EndJob;
    skipAllMissing = true;
    return SourceState::PassOver;
}

void TQxImageManager::showConvertingName(const TConvertInfo &Info, const QString &source)
{
    if (Info.ConvertMode != cmMiniMode || !Info.lbl_FileName)
        return;
    MiniFileLabel &label = *Info.lbl_FileName;
    label.setCaption(DealStr(QStringLiteral("Converting: ") + source,
                             [&label](const QString &text) { return label.textWidth(text); }, label.width()));
}

ReadOptions TQxImageManager::sourceReadOptions(const TConvertInfo &Info, quint8 steps) const
{
    ReadOptions options;
    options.RawUseCameraWB = true;
    options.RawQuickInterpolate = false;
    options.MinimumSizeFor = shrinkOnLoadHint(Info, steps);
    return options;
}

std::function<QSize(QSize)> TQxImageManager::shrinkOnLoadHint(const TConvertInfo &Info, quint8 steps) const
{
    const TQxResizeManager *manager = ResizeManagerInstance();
    if (!ShrinkOnLoad || !(steps & psResample) || !manager || !Info.PSizeInfo || !Info.PSizeInfo->hasRequest())
        return {};
    return [manager, request = Info.PSizeInfo](QSize full) {
        qint32 W = 0, H = 0;
        manager->GetResampleSize(full.width(), full.height(), request, W, H);
        return QSize(2 * qMax(1, W), 2 * qMax(1, H));
    };
}

int TQxImageManager::framesOf(const QString &source, bool &multiFrame)
{
    ImageFileType type = ImageFileType::Unknown;
    (void)DetectFileType(source, type);
    multiFrame = type == ImageFileType::Gif || type == ImageFileType::Tiff;
    int frames = 1;
    if (multiFrame && !CountImages(source, frames).ok())
        frames = 1; // the load reports why the file cannot be read
    return frames;
}

TQxImageManager::Outcome TQxImageManager::convertFrames(const TConvertInfo &Info, int i, int frames,
                                                         FrameNaming &naming)
{
    const QString &destination = Info.DesFiles[i];
    bool anyWritten = false;
    for (int k = 0; k < frames; ++k) {
        // A source of thousands of frames must not hold Cancel back until its end.
        if (cancelRequested())
            return Outcome::EndJob;
        ReadOptions options = sourceReadOptions(Info, kAllSteps);
        options.ImageIndex = k;
        if (!loadSource(Info, i, SourceLayout::Frames, options))
            continue;
        if (!CheckOutputSize(Info.PSizeInfo, Info.PBorder, FIevt.Params, prompts_, Caption))
            return Outcome::EndJob;
        if (!process(kAllSteps, i, Info))
            continue;
        const QString path = frameOutputName(Info, i, k, naming);
        if (path.isEmpty())
            return Outcome::EndJob; // the user cancelled the name-conflict dialog
        if (path == kSkipEntry)
            continue;
        naming.written << path;
        anyWritten = save(path, destination) || anyWritten;
    }
    // A source counts once, and only when at least one of its frames was written.
    return anyWritten ? Outcome::Counted : Outcome::PassedOver;
}

QString TQxImageManager::frameOutputName(const TConvertInfo &Info, int i, int k, FrameNaming &naming)
{
    // Frames after the first go beside it as name(k).ext, as does every frame when the
    // destination existed before.
    const QString &destination = Info.DesFiles[i];
    if (!PathEntryExists(destination))
        return destination; // settled when the job's names were made
    const OutputPath parts = splitOutputPath(destination);
    QString name = parts.title + u'(' + QString::number(k) + u')';
    return naming.settler.settle(parts.folder, name, parts.ext, Info.DesFiles + naming.written, i);
}

TQxImageManager::Outcome TQxImageManager::convertWhole(const TConvertInfo &Info, int i)
{
    if (!loadSource(Info, i, SourceLayout::Picture, sourceReadOptions(Info, kAllSteps)))
        return Outcome::PassedOver;
    if (!CheckOutputSize(Info.PSizeInfo, Info.PBorder, FIevt.Params, prompts_, Caption))
        return Outcome::EndJob;
    if (!process(kAllSteps, i, Info))
        return Outcome::PassedOver;
    return save(Info.DesFiles[i], Info.DesFiles[i]) ? Outcome::Counted : Outcome::PassedOver;
}

void TQxImageManager::RunPerFile(const TConvertInfo &Info, TConvertReturnInfo &Result)
{
    Result = TConvertReturnInfo{};
    if (Info.DesFiles.isEmpty())
        return;
    Result.Total = Info.ImageCount;
    if (Info.ConvertMode == cmNormalMode) {
        prompts_.showProgress(int(Info.DesFiles.size()), ProgressKind::Converting);
        conversionShown_ = true;
    }
    prompts_.processEvents();
    PrepareWatermarkLayers(Info.PWMInfo);

    bool skipAllMissing = false;
    FrameNaming naming{OutputNameSettler(Info.SrcFiles, prompts_, Caption), {}};
    const int count = int(qMin(Info.DesFiles.size(), Info.SrcFiles.size()));
    for (int i = 0; i < count; ++i) {
        if (Info.DesFiles[i] == kSkipEntry)
            continue;
        // A load aborted by Cancel passes its source over without a step; the job ends here.
        if (cancelRequested())
            break;
        const QString &source = Info.SrcFiles[i];
        const SourceState state = checkSource(source, skipAllMissing);
        if (state == SourceState::EndJob)
            break;
        if (state == SourceState::PassOver)
            continue;
        showConvertingName(Info, source);

        bool multiFrame = false;
        const int frames = framesOf(source, multiFrame);
        const Outcome outcome = multiFrame ? convertFrames(Info, i, frames, naming) : convertWhole(Info, i);
        if (outcome == Outcome::EndJob)
            break;
        if (outcome != Outcome::Counted)
            continue;
        if (!stepAfterSource(Info))
            break;
        ++Result.Converted;
        prompts_.processEvents();
    }
    prefetch_.cancel();
    if (conversionShown_) {
        prompts_.closeProgress();
        conversionShown_ = false;
    }
}

void TQxImageManager::RunSingleDocument(const TConvertInfo &Info, TConvertReturnInfo &Result)
{
    Result = TConvertReturnInfo{};
    if (Info.EdtName.isEmpty()) {
        prompts_.showMessage(MessageId::DocumentNameEmpty, QStringLiteral("File name can't be empty"), Caption,
                             MessageIcon::Warning, MessageButton::OK);
        return;
    }
    // The document's name is typed by the user: it must not reach outside the destination.
    if (RefuseNameWithSeparator(Info.EdtName, prompts_, Caption))
        return;
    if (Info.Format == ifPdf || Info.Format == ifTiff || Info.Format == ifGif)
        RunDocument(Info, FitFileName(Info.EdtName, u'.' + GetFormatExt(Info.Format)), Result);
}

void TQxImageManager::FitFrameCanvas(const TResizeInfo *PSizeInfo)
{
    if (!PSizeInfo || PSizeInfo->Width == 0 || PSizeInfo->Height == 0 || FIevt.Bitmap.isNull())
        return;
    FIevt.Bitmap = ResizeCanvas(FIevt.Bitmap, PSizeInfo->Width, PSizeInfo->Height, HorizontalAlign::Center,
                                VerticalAlign::Center, 255, qRgb(255, 255, 255));
}

void TQxImageManager::RunDocument(const TConvertInfo &Info, const QString &Name, TConvertReturnInfo &Result)
{
    const QString ext = u'.' + GetFormatExt(Info.Format);
    QString document = AddTrailingSeparator(Info.DesFolder) + Name + ext;
    if (PathEntryExists(document)) {
        const ConflictChoice choice = prompts_.askNameConflict(
            NameConflict::FileExists, QStringLiteral("The file already exists"), document, false);
        if (choice.answer != caRename && choice.answer != caOverwrite)
            return;
        QString name = Name;
        document = ResolveNameConflict(false, choice.answer, Info.DesFolder, ext, {}, name, prompts_, Caption);
    }
    if (document.isEmpty() || document == kSkipEntry)
        return;
    // The old file stays until the new document has run through every source.
    const bool replacing = PathEntryExists(document);
    Result.Total = 1;
    if (Info.ConvertMode == cmNormalMode) {
        prompts_.showProgress(int(Info.SrcFiles.size()), ProgressKind::Converting);
        conversionShown_ = true;
    }
    prompts_.processEvents();

    PrepareWatermarkLayers(Info.PWMInfo);

    // The document is written beside its name and moved into place when finished, so a job that
    // fails never destroys the file it was to replace.
    std::unique_ptr<DocumentFile> file;
    // The document-wide parameters (paper, information entries, delays) come from the record.
    WorkImage recordOnly;
    PrepareFormatParameters(recordOnly, Info.FormatRecord());
    const auto create = [&]() {
        const IOResult created = DocumentFile::create(document, recordOnly.Params, file);
        if (created.status == IOStatus::CannotCreate)
            showError(MessageId::CannotCreateFile, QStringLiteral("Can not create file:") + document);
        else if (!created.ok())
            prompts_.reportFailure(document, created.message);
        return created.ok();
    };
    const bool pdf = Info.Format == ifPdf;
    DocumentStop stop = !pdf || create() ? DocumentStop::None : DocumentStop::Ended;
    bool skipAllMissing = false;
    const quint8 flags = pdf ? kDocumentSteps : kAllSteps;

    for (int i = 0; stop == DocumentStop::None && i < Info.SrcFiles.size(); ++i) {
        const QString &source = Info.SrcFiles[i];
        if (cancelRequested()) {
            stop = DocumentStop::Cancelled;
            break;
        }
        const SourceState state = checkSource(source, skipAllMissing);
        if (state == SourceState::EndJob) {
            stop = DocumentStop::Ended;
            break;
        }
        if (state == SourceState::PassOver)
            continue;
        showConvertingName(Info, source);
        bool multiFrame = false;
        const int frames = framesOf(source, multiFrame);
        bool written = false;
        for (int k = 0; k < frames && stop == DocumentStop::None; ++k) {
            if (cancelRequested()) {
                stop = DocumentStop::Cancelled;
                break;
            }
            ReadOptions options = sourceReadOptions(Info, flags);
            options.ImageIndex = k;
            if (!loadSource(Info, i, multiFrame ? SourceLayout::Frames : SourceLayout::Picture, options))
                continue;
            if (!CheckOutputSize(Info.PSizeInfo, Info.PBorder, FIevt.Params, prompts_, Caption)) {
                stop = DocumentStop::Ended;
                break;
            }
            if (!process(flags, i, Info))
                continue;
            if (Info.Format == ifGif)
                FitFrameCanvas(Info.PSizeInfo);
            if (!file && !create())
                continue; // the next picture tries again to create the document
            io_.reset();
            saving_ = true;
            const IOResult added = file->addPage(FIevt, io_);
            saving_ = false;
            if (!added.ok()) {
                // A page that cannot be added (a full disk, say) ends the job, and the document is
                // abandoned: a failed job never replaces the document it was to replace.
                prompts_.reportFailure(document, added.message);
                file.reset();
                stop = DocumentStop::Ended;
                break;
            }
            written = true;
        }
        if (stop != DocumentStop::None)
            break;
        if (written || multiFrame) {
            if (!stepAfterSource(Info)) {
                stop = DocumentStop::Cancelled;
                break;
            }
            prompts_.processEvents();
        }
    }
    prefetch_.cancel();
    // A document without a page is not written: there is nothing to show for it.
    if (file && file->pageCount() > 0)
        Result.Converted = finishDocument(*file, document, replacing && stop != DocumentStop::None) &&
                           stop != DocumentStop::Ended;
    file.reset();
    if (conversionShown_) {
        if (prompts_.isCancel())
            Result.Total = 0;
        prompts_.closeProgress();
        conversionShown_ = false;
    }
}

bool TQxImageManager::finishDocument(DocumentFile &file, const QString &document, bool keepOldFile)
{
    // A document left before its end keeps its pages, but never in place of the complete file
    // it was to replace: it goes to the name Rename would give it.
    QString target = document;
    if (keepOldFile) {
        const OutputPath parts = splitOutputPath(document);
        target = parts.folder + GetUniqueFileName(parts.folder, parts.ext, parts.title, 1, {}) + parts.ext;
    }
    io_.reset();
    saving_ = true;
    const IOResult finished = file.finish(io_, target);
    saving_ = false;
    if (!finished.ok()) {
        prompts_.reportFailure(target, finished.message);
        return false;
    }
    if (target != document)
        prompts_.showMessage(MessageId::DocumentKeptBeside,
                             QStringLiteral("The document was not completed, so \"%1\" was left as it was. "
                                            "The pages written so far are in \"%2\".")
                                 .arg(document, target),
                             Caption, MessageIcon::Information, MessageButton::OK);
    return true;
}
