#include "imaging/watermark/TQxLayerManager.h"

#include "imaging/watermark/TQxImageLayer.h"
#include "imaging/watermark/TQxTextLayer.h"

#include <QPainter>

qint32 TQxLayerManager::AddLayer(TLayerType LyrType)
{
    auto entry = std::make_unique<TQxLayerObject>(LyrType);
    qint32 index = -1;
    switch (LyrType) {
    case ltImage:
        // Image layers stay below every text layer.
        entry->SetLayer(std::make_unique<TQxImageLayer>());
        index = FirstTextLayerIndex();
        FLayerList.insert(FLayerList.begin() + index, std::move(entry));
        break;
    case ltText:
        entry->SetLayer(std::make_unique<TQxTextLayer>());
        index = Count();
        FLayerList.push_back(std::move(entry));
        break;
    case ltNone:
        break;
    }
    // An insertion can move the selected layer off the current index, so the selection is
    // cleared first: otherwise an image layer inserted at the current index would stay
    // unselected while the layer pushed up keeps the mark.
    Deselection();
    SetCurrentLayer(index);
    return index;
}

void TQxLayerManager::RemoveLayer(qint32 LyrIdx)
{
    if (LyrIdx < 0 || LyrIdx >= Count())
        return;
    FLayerList.erase(FLayerList.begin() + LyrIdx);
    // The current index is a position, not a layer: removing another entry leaves it as it is.
    if (LyrIdx == FCurrentLayer)
        SetCurrentLayer(-1);
}

void TQxLayerManager::RemoveSelectedLayer()
{
    RemoveLayer(FCurrentLayer);
}

void TQxLayerManager::RemoveAllLayer()
{
    for (qint32 i = Count() - 1; i >= 0; --i)
        RemoveLayer(i);
}

void TQxLayerManager::Render(QPainter &Graphic, QPointF Origin)
{
    Graphic.setRenderHint(QPainter::SmoothPixmapTransform);
    Graphic.setRenderHint(QPainter::Antialiasing);
    for (const auto &entry : FLayerList)
        if (TQxLayer *layer = entry->Layer())
            layer->Render(Graphic, Origin);
}

void TQxLayerManager::Render(QPainter &Graphic)
{
    Graphic.setRenderHint(QPainter::SmoothPixmapTransform);
    Graphic.setRenderHint(QPainter::Antialiasing);
    for (const auto &entry : FLayerList)
        if (TQxLayer *layer = entry->Layer())
            layer->Render(Graphic);
}

void TQxLayerManager::SelectLayer(qint32 X, qint32 Y)
{
    SetCurrentLayer(-1);
    // From the top of the drawing order down: the layer the user sees under the pointer wins.
    for (qint32 i = Count() - 1; i >= 0; --i) {
        const TQxLayer *layer = FLayerList[i]->Layer();
        if (layer && layer->FSelectable && layer->CursorInRect(static_cast<float>(X), static_cast<float>(Y))) {
            SetCurrentLayer(i);
            return;
        }
    }
}

void TQxLayerManager::Deselection()
{
    for (const auto &entry : FLayerList)
        if (TQxLayer *layer = entry->Layer())
            layer->SetSelected(false);
    FCurrentLayer = -1;
}

void TQxLayerManager::UpdateAxis()
{
    for (const auto &entry : FLayerList)
        if (TQxLayer *layer = entry->Layer())
            layer->UpdateAxis();
}

TQxLayerObject *TQxLayerManager::LayerAt(qint32 Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FLayerList[Index].get();
}

TQxLayerObject *TQxLayerManager::CurrentLayerObject() const
{
    return LayerAt(FCurrentLayer);
}

TQxLayerObject *TQxLayerManager::SelectedLayerObject() const
{
    TQxLayerObject *entry = CurrentLayerObject();
    return entry && entry->Layer() && entry->Layer()->FSelectable ? entry : nullptr;
}

void TQxLayerManager::SetCurrentLayer(qint32 Value)
{
    if (Value == FCurrentLayer)
        return;
    Deselection();
    FCurrentLayer = Value;
    if (TQxLayerObject *entry = LayerAt(Value); entry && entry->Layer())
        entry->Layer()->SetSelected(true);
}

qint32 TQxLayerManager::FirstTextLayerIndex() const
{
    for (qint32 i = 0; i < Count(); ++i)
        if (FLayerList[i]->LayerType() == ltText)
            return i;
    return Count();
}
