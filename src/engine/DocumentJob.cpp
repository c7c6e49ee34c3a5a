#include "engine/DocumentJob.h"

#include "engine/OutputNaming.h"
#include "imaging/io/OutputPreparation.h"
#include "imaging/proc/CanvasResize.h"
#include "imaging/resize/ResizeInfo.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QCoreApplication>

DocumentJob::DocumentJob(JobContext &job, const TConvertInfo &Info, SourceReader::Choices reading)
    : job_(job), info_(Info), reader_(job, Info, reading)
{
}

TConvertReturnInfo DocumentJob::run()
{
    TConvertReturnInfo result;
    if (info_.EdtName.isEmpty()) {
        job_.prompts.showMessage(MessageId::DocumentNameEmpty, QCoreApplication::translate("ConversionMessages",
                                                                   "File name can't be empty"),
                                 job_.caption, MessageIcon::Warning, MessageButton::OK);
        return result;
    }
    // The document's name is typed by the user: it must not reach outside the destination.
    if (RefuseNameWithSeparator(info_.EdtName, job_.prompts, job_.caption))
        return result;
    if (info_.Format != ifPdf && info_.Format != ifTiff && info_.Format != ifGif)
        return result;
    document_ = settleDocumentName(FitFileName(info_.EdtName, u'.' + GetFormatExt(info_.Format)));
    if (document_.isEmpty() || document_ == kSkipEntry)
        return result;
    convertSources(result);
    return result;
}

QString DocumentJob::settleDocumentName(const QString &name) const
{
    const QString ext = u'.' + GetFormatExt(info_.Format);
    const QString document = AddTrailingSeparator(info_.DesFolder) + name + ext;
    if (!PathEntryExists(document))
        return document;
    const ConflictChoice choice = job_.prompts.askNameConflict(
        NameConflict::FileExists, QCoreApplication::translate("ConversionMessages",
                                      "The file already exists"), document, false);
    if (choice.answer != caRename && choice.answer != caOverwrite)
        return {};
    QString chosen = name;
    return ResolveNameConflict(false, choice.answer, info_.DesFolder, ext, {}, chosen, job_.prompts, job_.caption);
}

void DocumentJob::convertSources(TConvertReturnInfo &result)
{
    // The old file stays until the new document has run through every source.
    const bool replacing = PathEntryExists(document_);
    result.Total = 1;
    job_.begin(info_, int(info_.SrcFiles.size()));

    if (info_.Format == ifPdf && !createFile())
        stop_ = Stop::Ended;
    for (int i = 0; stop_ == Stop::None && i < info_.SrcFiles.size(); ++i)
        addSource(i);
    reader_.stop();
    // A document without a page is not written: there is nothing to show for it.
    if (file_ && file_->pageCount() > 0)
        result.Converted = finish(replacing && stop_ != Stop::None) && stop_ != Stop::Ended;
    file_.reset();
    if (job_.end())
        result.Total = 0;
}

void DocumentJob::addSource(int i)
{
    const QString &source = info_.SrcFiles[i];
    if (job_.cancelRequested()) {
        stop_ = Stop::Cancelled;
        return;
    }
    const SourceState state = job_.checkSource(source, skipAllMissing_);
    if (state == SourceState::EndJob) {
        stop_ = Stop::Ended;
        return;
    }
    if (state == SourceState::PassOver)
        return;
    job_.showConvertingName(info_, source);

    // A PDF places its pages itself; the other documents take every step.
    const quint8 steps = info_.Format == ifPdf ? kDocumentSteps : kAllSteps;
    bool multiFrame = false;
    const int frames = reader_.framesOf(source, multiFrame);
    bool written = false;
    for (int k = 0; k < frames; ++k) {
        if (job_.cancelRequested()) {
            stop_ = Stop::Cancelled;
            return;
        }
        ReadOptions options = reader_.options(steps);
        options.ImageIndex = k;
        if (!reader_.load(i, multiFrame ? SourceReader::Layout::Frames : SourceReader::Layout::Picture, options))
            continue;
        if (!job_.checkOutputSize(info_)) {
            stop_ = Stop::Ended;
            return;
        }
        if (!job_.process(steps, i, info_))
            continue;
        if (info_.Format == ifGif)
            fitFrameCanvas();
        if (!file_ && !createFile())
            continue; // the next picture tries again to create the document
        const IOResult added = job_.write([this](IOContext &context) { return file_->addPage(job_.image, context); });
        if (!added.ok()) {
            // A page that cannot be added (a full disk, say) ends the job, and the document is
            // abandoned: a failed job never replaces the document it was to replace.
            job_.prompts.reportFailure(document_, added.message);
            file_.reset();
            stop_ = Stop::Ended;
            return;
        }
        written = true;
    }
    if (written || multiFrame) {
        if (!job_.stepAfterSource(info_)) {
            stop_ = Stop::Cancelled;
            return;
        }
        job_.prompts.processEvents();
    }
}

bool DocumentJob::createFile()
{
    // The document-wide parameters (paper, information entries, delays) come from the record.
    WorkImage recordOnly;
    PrepareFormatParameters(recordOnly, info_.FormatRecord());
    const IOResult created = DocumentFile::create(document_, recordOnly.Params, file_);
    if (created.status == IOStatus::CannotCreate)
        job_.showError(MessageId::CannotCreateFile, QCoreApplication::translate("ConversionMessages",
                                                        "Can not create file:") + document_);
    else if (!created.ok())
        job_.prompts.reportFailure(document_, created.message);
    return created.ok();
}

void DocumentJob::fitFrameCanvas()
{
    const TResizeInfo *size = info_.PSizeInfo;
    QImage &bitmap = job_.image.Bitmap;
    if (!size || size->Width == 0 || size->Height == 0 || bitmap.isNull())
        return;
    bitmap = ResizeCanvas(bitmap, size->Width, size->Height, HorizontalAlign::Center, VerticalAlign::Center, 255,
                          qRgb(255, 255, 255));
}

bool DocumentJob::finish(bool keepOldFile)
{
    // A document left before its end keeps its pages, but never in place of the complete file
    // it was to replace: it goes to the name Rename would give it.
    QString target = document_;
    if (keepOldFile) {
        const OutputPath parts = SplitOutputPath(document_);
        target = parts.folder + GetUniqueFileName(parts.folder, parts.ext, parts.title, 1, {}) + parts.ext;
    }
    const IOResult finished = job_.write([&](IOContext &context) { return file_->finish(context, target); });
    if (!finished.ok()) {
        job_.prompts.reportFailure(target, finished.message);
        return false;
    }
    if (target != document_)
        job_.prompts.showMessage(MessageId::DocumentKeptBeside,
                                 QCoreApplication::translate("ConversionMessages",
                                                            "The document was not completed, so \"%1\" was left as it "
                                                            "was. The pages written so far are in \"%2\".")
                                     .arg(document_, target),
                                 job_.caption, MessageIcon::Information, MessageButton::OK);
    return true;
}
