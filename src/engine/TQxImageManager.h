#pragma once

#include "engine/JobContext.h"
#include "engine/UserPrompts.h"
#include "imaging/pipeline/ImagePipeline.h"
#include "imaging/watermark/TQxLayerManager.h"
#include "records/ConvertRecords.h"
#include "records/WatermarkRecords.h"

#include <QString>

// The engine: runs conversion jobs (a per-file job or a document job) on its work image and
// reaches the user only through the prompts it was given.
class TQxImageManager {
public:
    explicit TQxImageManager(UserPrompts &prompts);

    // Runs a whole job: drops missing sources (asking once), then the per-file job or, with
    // InOneDoc, the single-document job, and cleans up whatever the outcome.
    TConvertReturnInfo ConvertImages(TConvertInfo Info);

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

    WorkImage &WorkImageForTests() { return job_.image; }
    ImagePipeline &Pipeline() { return job_.pipeline; }
    const TQxLayerManager &LayerManager() const { return FLayerManager; }
    qint32 ImageLayerIndex() const { return FILyrIdx; }
    qint32 TextLayerIndex() const { return FTLyrIdx; }

private:
    JobContext job_;
    TQxLayerManager FLayerManager;
    qint32 FILyrIdx = -1; // list position of the image watermark layer, -1 = none
    qint32 FTLyrIdx = -1; // list position of the text watermark layer
};
