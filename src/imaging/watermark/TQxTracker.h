#pragma once

#include <QBrush>
#include <QPen>
#include <QRectF>
#include <QRgb>

class QPainter;
class TQxLayer;

enum TTrackerNode : quint8 {
    tnNW = 0,
    tnNC = 1,
    tnNE = 2,
    tnCW = 3,
    tnCE = 4,
    tnSW = 5,
    tnSC = 6,
    tnSE = 7,
    tnRotate = 8,
    tnNone = 9,
};

// The selection handles of one layer: eight resize handles around its box and an optional rotate
// handle above it. Drawn and hit-tested in the layer's unrotated frame.
class TQxTracker {
public:
    explicit TQxTracker(TQxLayer *Parent = nullptr);

    // Pen of Color and width 1, both handle fills of Color.
    void Init(QRgb Color);
    // Draws in the painter's current transform, which the owning layer has set to its rotation.
    void Render(QPainter &Graphics) const;
    TTrackerNode CursorInNode(float X, float Y) const;
    // A FRectWidth x FRectHeight rectangle centred on the node's point; empty for tnNone and
    // tnRotate or without a parent.
    QRectF NodeRect(TTrackerNode Node) const;
    QRectF RotateHandleRect() const;

    bool FDrawLines = true;
    bool FDrawRotate = false;
    QPen FPen;
    QBrush FRotateBrush;
    QBrush FResizeBrush;
    qint32 FRectWidth = 8;
    qint32 FRectHeight = 8;
    TQxLayer *FParent = nullptr;
};
