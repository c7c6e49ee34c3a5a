// The engine's side of watermarks: turning the job's watermark request into layers, placing them
// on each image's picture area and drawing them.
#include "engine/TQxImageManager.h"

#include "imaging/watermark/TQxImageLayer.h"
#include "imaging/watermark/TQxTextLayer.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

// Watermark layers are made this large at most, whatever the picture they come from.
constexpr qint32 kWatermarkThumbSize = 6000;

// A bitmap QPainter can draw on, keeping alpha where the picture has it. Palette, grey and
// 1-bit pictures become colour: the watermark may add colours they cannot hold.
void makePaintable(QImage &bitmap)
{
    switch (bitmap.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return;
    default:
        bitmap.convertTo(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

} // namespace

void TQxImageManager::PrepareWatermarkLayers(const TWatermarkInfo *PWMInfo)
{
    if (PWMInfo) {
        if (const TImageWatermarkInfo *image = PWMInfo->IwmInfo) {
            FILyrIdx = FLayerManager.AddLayer(ltImage);
            auto *layer = static_cast<TQxImageLayer *>(FLayerManager.LayerAt(FILyrIdx)->Layer());
            layer->SetThumbSize(kWatermarkThumbSize, kWatermarkThumbSize);
            // A picture that cannot be read draws nothing; the user hears of it once per job.
            if (!layer->UpdateSrcFile(image->ImageFileName))
                job_.prompts.reportFailure(image->ImageFileName,
                                       QCoreApplication::translate("ConversionMessages",
                                           "The watermark picture cannot be read; it is left out"));
            layer->FVisible = false;
        }
        if (PWMInfo->TwmInfo) {
            FTLyrIdx = FLayerManager.AddLayer(ltText);
            TQxLayer *layer = FLayerManager.LayerAt(FTLyrIdx)->Layer();
            layer->SetThumbSize(kWatermarkThumbSize, kWatermarkThumbSize);
            layer->FVisible = false;
        }
    }
    FLayerManager.Deselection();
}

void TQxImageManager::SetWatermarkCounter(qint32 Index, TWatermarkInfo *PWMInfo)
{
    if (PWMInfo && PWMInfo->TwmInfo)
        PWMInfo->TwmInfo->TextInfo.Count = Index;
}

void TQxImageManager::WatermarkStep(const TWatermarkInfo *PWMInfo)
{
    QImage &bitmap = job_.image.Bitmap;
    if (!PWMInfo || (!PWMInfo->IwmInfo && !PWMInfo->TwmInfo) || bitmap.isNull())
        return;
    const float w = float(bitmap.width());
    const float h = float(bitmap.height());
    const TBlankScale blank = job_.pipeline.FBlankScale;
    const float backWidth = w * (1 - blank.x);
    const float backHeight = h * (1 - blank.y);
    const QPointF origin(w * blank.x / 2, h * blank.y / 2);

    TQxLayer *imageLayer = nullptr;
    if (const TImageWatermarkInfo *info = PWMInfo->IwmInfo; info && FILyrIdx >= 0) {
        imageLayer = FLayerManager.LayerAt(FILyrIdx)->Layer();
        imageLayer->SetWrapMode(info->Mode);
        imageLayer->SetOpacity(info->Opacity);
        if (info->Mode == wmManual) {
            imageLayer->Resize(amTopLeft, info->Scale, backWidth, backHeight);
            imageLayer->Align(backWidth, backHeight, info->Align, origin);
        } else {
            imageLayer->ResizeUnitImage(info->Scale, backWidth, backHeight);
            imageLayer->SetUnitGap(info->Gap);
            imageLayer->UpdateUnitImage();
        }
        imageLayer->SetRotate(info->rotate);
        imageLayer->FVisible = true;
    }

    TQxLayer *textLayer = nullptr;
    if (const TTextWatermarkInfo *info = PWMInfo->TwmInfo; info && FTLyrIdx >= 0) {
        auto *layer = static_cast<TQxTextLayer *>(FLayerManager.LayerAt(FTLyrIdx)->Layer());
        textLayer = layer;
        layer->SetWrapMode(info->Mode);
        layer->UpdateShadowInfo(info->Shadow);
        layer->UpdateTextInfo(info->TextInfo);
        layer->SetOpacity(info->Opacity);
        if (info->Mode == wmManual) {
            layer->Resize(amTopLeft, info->Scale, backWidth, backHeight);
            // The em size follows the new layer height, which may change the text's proportions.
            layer->SetFont(layer->FFont);
            layer->Resize(amTopLeft, info->Scale, backWidth, backHeight);
            layer->Align(backWidth, backHeight, info->Align, origin);
        } else {
            layer->ResizeUnitImage(info->Scale, backWidth, backHeight);
            layer->SetFont(layer->FFont);
            layer->SetUnitGap(info->Gap);
            layer->UpdateUnitImage();
        }
        layer->SetRotate(info->Rotate);
        layer->FVisible = true;
    }

    makePaintable(bitmap);
    {
        QPainter painter(&bitmap);
        painter.setClipRect(QRectF(origin, QSizeF(backWidth, backHeight)));
        FLayerManager.Render(painter, QPointF(0, 0));
    }
    for (TQxLayer *layer : {imageLayer, textLayer})
        if (layer)
            layer->FVisible = false;
}

void TQxImageManager::RemoveWatermarkLayers()
{
    // The text layer was added last, so removing it first keeps the image layer's position.
    if (FTLyrIdx != -1)
        FLayerManager.RemoveLayer(FTLyrIdx);
    if (FILyrIdx != -1)
        FLayerManager.RemoveLayer(FILyrIdx);
    FTLyrIdx = -1;
    FILyrIdx = -1;
}
