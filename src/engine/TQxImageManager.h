#pragma once

#include "engine/OutputNaming.h"
#include "engine/SourcePrefetch.h"
#include "engine/UserPrompts.h"
#include "imaging/io/ImageCodec.h"
#include "imaging/io/ImageIO.h"
#include "imaging/pipeline/ImagePipeline.h"
#include "imaging/watermark/TQxLayerManager.h"
#include "records/ConvertRecords.h"
#include "records/WatermarkRecords.h"

#include <QString>

// The engine: runs conversion jobs on its work image and reaches the user only through the
// prompts it was given.
class TQxImageManager {
public:
    explicit TQxImageManager(UserPrompts &prompts);

    // Runs a whole job: drops missing sources (asking once), then the per-file job or, with
    // InOneDoc, the single-document job, and cleans up whatever the outcome.
    TConvertReturnInfo ConvertImages(TConvertInfo Info);

    // Progress of the file operation under way: lets the user interface breathe and turns a
    // Cancel of the conversion's progress dialog into an abort of a load. A save under way is
    // let finish, so the file being written when Cancel is pressed appears whole.
    void IOProgress(int Per);

    // The caption of every message box, and the skin the dialogs use.
    QString Caption = QStringLiteral("Velmoz Image Resizer");
    QString FSkinName;
    // Decode JPEG sources at 1/2, 1/4 or 1/8 of their size when they will be scaled down at least
    // that much anyway. Every size the job computes stays that of the full picture.
    bool ShrinkOnLoad = true;
    // Read the next sources of a job on worker threads while the current one is processed and
    // written.
    bool DecodeAhead = true;

    // The watermark layers of a job: made hidden once before its first image, configured, shown,
    // drawn and hidden again for every image, removed when the job ends however it ends.
    void PrepareWatermarkLayers(const TWatermarkInfo *PWMInfo);
    // Lets a text watermark built from per-image texts show the text of image Index.
    static void SetWatermarkCounter(qint32 Index, TWatermarkInfo *PWMInfo);
    // Draws the job's watermarks on the picture area of the work image (without its blank margins).
    void WatermarkStep(const TWatermarkInfo *PWMInfo);
    void RemoveWatermarkLayers();

    WorkImage &WorkImageForTests() { return FIevt; }
    ImagePipeline &Pipeline() { return pipeline_; }
    const TQxLayerManager &LayerManager() const { return FLayerManager; }
    qint32 ImageLayerIndex() const { return FILyrIdx; }
    qint32 TextLayerIndex() const { return FTLyrIdx; }

private:
    enum class Outcome { Counted, PassedOver, EndJob };
    enum class SourceState { Present, PassOver, EndJob };
    // A source read whole, or frame by frame (the frames of a GIF, the pages of a TIFF).
    enum class SourceLayout { Picture, Frames };

    void RunPerFile(const TConvertInfo &Info, TConvertReturnInfo &Result);
    // How a document job left its sources: through all of them, by Cancel, or ended early (No to a
    // missing source, the size guard, a page that could not be written).
    enum class DocumentStop { None, Cancelled, Ended };
    // The names a per-file job gives the frames of its multi-frame sources.
    struct FrameNaming {
        OutputNameSettler settler;
        QStringList written;
    };

    void RunSingleDocument(const TConvertInfo &Info, TConvertReturnInfo &Result);
    // One multi-page PDF or TIFF, or one animated GIF named Name, of every frame of every source.
    void RunDocument(const TConvertInfo &Info, const QString &Name, TConvertReturnInfo &Result);
    // Completes the document; with keepOldFile, under a new name beside it, and says so. False
    // when it could not be completed.
    bool finishDocument(DocumentFile &file, const QString &document, bool keepOldFile);
    // Puts the frame on the job's frame canvas (TResizeInfo Width x Height) when one is set.
    void FitFrameCanvas(const TResizeInfo *PSizeInfo);
    Outcome convertFrames(const TConvertInfo &Info, int i, int frames, FrameNaming &naming);
    // The output of frame k of source i: the destination, or a numbered name beside it settled
    // like every other output name; "skip", or empty when the user cancelled.
    QString frameOutputName(const TConvertInfo &Info, int i, int k, FrameNaming &naming);
    Outcome convertWhole(const TConvertInfo &Info, int i);
    // Loads image `options.ImageIndex` of the source; false when it was passed over (after the
    // "Can not open file:" message where that applies).
    bool load(const QString &source, const ReadOptions &options);
    // The same, taking the read made ahead when there is one for this source. Waiting for that
    // read breathes like a load, and Cancel stops it.
    bool loadAhead(const QString &source, const ReadOptions &options);
    // Loads frame options.ImageIndex of source i: a single picture from its read ahead when there
    // is one. Once the first frame is in, the next source is read ahead.
    bool loadSource(const TConvertInfo &Info, int i, SourceLayout layout, const ReadOptions &options);
    void readNextAhead(const TConvertInfo &Info, int i, const ReadOptions &options);
    // Tells the user about a load that failed or salvaged a damaged file; false when it failed.
    bool reportLoad(const QString &source, const IOResult &result);
    // Runs the pipeline's steps on the loaded picture of source i; false, after telling the user
    // why, when it gives no picture to save.
    bool process(quint8 steps, int i, const TConvertInfo &Info);
    // False when the save failed (after the "Can not create file:" message where that applies).
    bool save(const QString &path, const QString &reportedName);
    void showError(MessageId id, const QString &text);
    // True once the progress dialog's Cancel was pressed.
    bool cancelRequested();
    // After a source: steps the progress dialog (or the lent bar); false when Cancel was pressed.
    bool stepAfterSource(const TConvertInfo &Info);
    // A source that vanished since the job began: asks once whether to skip all such sources.
    SourceState checkSource(const QString &source, bool &skipAllMissing);
    void showConvertingName(const TConvertInfo &Info, const QString &source);
    // How the job's sources are read when the pipeline runs `steps` on them.
    ReadOptions sourceReadOptions(const TConvertInfo &Info, quint8 steps) const;
    // The decode-size hint of the job's sources: twice the size the picture will be resampled to,
    // so the filter still has pixels to work with. None without a resample.
    std::function<QSize(QSize)> shrinkOnLoadHint(const TConvertInfo &Info, quint8 steps) const;
    // Frames of a GIF or pages of a TIFF (multiFrame set), 1 for any other source.
    static int framesOf(const QString &source, bool &multiFrame);

    UserPrompts &prompts_;
    WorkImage FIevt;
    ImagePipeline pipeline_{FIevt};
    IOContext io_{[this](int percent) { IOProgress(percent); }};
    SourcePrefetch prefetch_;
    TQxLayerManager FLayerManager;
    qint32 FILyrIdx = -1; // list position of the image watermark layer, -1 = none
    qint32 FTLyrIdx = -1; // list position of the text watermark layer
    bool conversionShown_ = false; // the conversion slot holds a progress dialog
    bool saving_ = false;
};
