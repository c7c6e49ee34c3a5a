#pragma once

#include "imaging/watermark/TQxLayer.h"

#include <QPointF>

#include <memory>
#include <vector>

class QPainter;

enum TLayerType : quint8 {
    ltNone = 0,
    ltImage = 1,
    ltText = 2,
};

// One entry of the layer list; owns its layer.
class TQxLayerObject {
public:
    explicit TQxLayerObject(TLayerType LayerType = ltNone) : FLayerType(LayerType) {}

    TLayerType LayerType() const { return FLayerType; }
    TQxLayer *Layer() const { return FLayer.get(); }
    void SetLayerType(TLayerType Value) { FLayerType = Value; }
    void SetLayer(std::unique_ptr<TQxLayer> Value) { FLayer = std::move(Value); }

private:
    TLayerType FLayerType;
    std::unique_ptr<TQxLayer> FLayer;
};

// The watermark layers in drawing order (first drawn lowest), with at most one current layer.
// Image layers always stay below text layers.
class TQxLayerManager {
public:
    // The new layer's index, -1 for ltNone; the new layer becomes current.
    qint32 AddLayer(TLayerType LyrType);
    // Out-of-range indices are ignored.
    void RemoveLayer(qint32 LyrIdx);
    void RemoveSelectedLayer();
    void RemoveAllLayer();
    void Render(QPainter &Graphic, QPointF Origin);
    void Render(QPainter &Graphic);
    // Makes the topmost selectable layer under the pointer current.
    void SelectLayer(qint32 X, qint32 Y);
    void Deselection();
    void UpdateAxis();
    TQxLayerObject *LayerAt(qint32 Index) const;
    TQxLayerObject *CurrentLayerObject() const;
    TQxLayerObject *SelectedLayerObject() const;
    qint32 CurrentLayer() const { return FCurrentLayer; }
    void SetCurrentLayer(qint32 Value);
    qint32 Count() const { return qint32(FLayerList.size()); }

private:
    qint32 FirstTextLayerIndex() const;

    std::vector<std::unique_ptr<TQxLayerObject>> FLayerList;
    qint32 FCurrentLayer = -1;
};
