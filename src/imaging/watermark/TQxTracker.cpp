/*
 * Places, draws and hit-tests the selection handles of one layer, working from the parent layer's
 * FX, FY, EffectiveWidth and EffectiveHeight. NodeRect and RotateHandleRect are the only places
 * that position the handles, and both Render and CursorInNode use them, so a change to either
 * function moves the drawing and the hit-testing together. The handle rectangles are in the
 * layer's unrotated frame. Init replaces the pen and both brushes that the constructor sets.
 */
#include "imaging/watermark/TQxTracker.h"

#include "imaging/watermark/TQxLayer.h"

#include <QPainter>

namespace {

// Render draws the handles in this order, so later ones end up on top; CursorInNode walks the
// array backwards for the same reason.
constexpr TTrackerNode kResizeNodes[] = {tnNW, tnNC, tnNE, tnCW, tnCE, tnSW, tnSC, tnSE};

// How far above the box's top edge the rotate handle sits.
constexpr qreal kRotateHandleLift = 32;

} // namespace

TQxTracker::TQxTracker(TQxLayer *Parent)
    : FPen(QColor(Qt::black), 2.5), FRotateBrush(QColor::fromRgba(0xFFADFF2F)), FResizeBrush(QColor(Qt::white)),
      FParent(Parent)
{
}

void TQxTracker::Init(QRgb Color)
{
    // The pen width drops from the constructor's 2.5 to 1.
    FPen = QPen(QColor::fromRgba(Color), 1);
    FRotateBrush = QBrush(QColor::fromRgba(Color));
    FResizeBrush = QBrush(QColor::fromRgba(Color));
}

QRectF TQxTracker::NodeRect(TTrackerNode Node) const
{
    if (!FParent || Node >= tnRotate)
        return {};
    const qreal x = FParent->FX;
    const qreal y = FParent->FY;
    const qreal w = FParent->EffectiveWidth();
    const qreal h = FParent->EffectiveHeight();
    qreal cx = x + w / 2;
    if (Node == tnNW || Node == tnCW || Node == tnSW)
        cx = x;
    else if (Node == tnNE || Node == tnCE || Node == tnSE)
        cx = x + w;
    qreal cy = y + h / 2;
    if (Node == tnNW || Node == tnNC || Node == tnNE)
        cy = y;
    else if (Node == tnSW || Node == tnSC || Node == tnSE)
        cy = y + h;
    // With the default 8 x 8 size, tnNW on a box at (10, 20) gives the rectangle (6, 16, 8, 8),
    // centred on the corner.
    return {cx - FRectWidth / 2.0, cy - FRectHeight / 2.0, qreal(FRectWidth), qreal(FRectHeight)};
}

QRectF TQxTracker::RotateHandleRect() const
{
    if (!FParent)
        return {};
    const qreal left = FParent->FX + FParent->EffectiveWidth() / 2 - FRectWidth / 2.0;
    // The lift is measured to the handle's top edge. With FY = 20 the handle spans y from -12 to
    // -4, so its centre is at -8.
    return {left, FParent->FY - kRotateHandleLift, qreal(FRectWidth), qreal(FRectHeight)};
}

TTrackerNode TQxTracker::CursorInNode(float X, float Y) const
{
    if (!FParent)
        return tnNone;
    // The cursor is mapped into the frame the rectangles are laid out in before any test.
    const QPointF p = FParent->Unrotated(QPointF(X, Y));
    TTrackerNode hit = tnNone;
    // Later handles lie on top when handles overlap on a small box, so they are tried first.
    for (auto node = std::rbegin(kResizeNodes); node != std::rend(kResizeNodes); ++node) {
        if (NodeRect(*node).contains(p)) {
            hit = *node;
            break;
        }
    }
    // Tested after the resize handles, the rotate handle wins wherever the two overlap.
    if (FDrawRotate && RotateHandleRect().contains(p))
        hit = tnRotate;
    return hit;
}

void TQxTracker::Render(QPainter &Graphics) const
{
    if (!FParent)
        return;
    if (FDrawLines) {
        QPen solid(QColor(Qt::black), 1.5);
        QPen dashed(QColor(Qt::white), 1.5);
        dashed.setDashPattern({5, 2.5});
        const QPointF nw = NodeRect(tnNW).center();
        const QPointF ne = NodeRect(tnNE).center();
        const QPointF se = NodeRect(tnSE).center();
        const QPointF sw = NodeRect(tnSW).center();
        QList<QLineF> lines{{nw, ne}, {ne, se}, {se, sw}, {sw, nw}};
        if (FDrawRotate)
            lines.append({NodeRect(tnNC).center(), RotateHandleRect().center()});
        // The dashed white pass lands on top of the solid black one, so its gaps show black and
        // the frame becomes black and white dashes.
        for (const QPen &pen : {solid, dashed}) {
            Graphics.setPen(pen);
            Graphics.drawLines(lines);
        }
    }
    // Outline first, then the fill over the inner half of the outline.
    for (TTrackerNode node : kResizeNodes) {
        const QRectF handle = NodeRect(node);
        Graphics.setPen(FPen);
        Graphics.setBrush(Qt::NoBrush);
        Graphics.drawRect(handle);
        Graphics.fillRect(handle, FResizeBrush);
    }
    if (FDrawRotate) {
        const QRectF handle = RotateHandleRect();
        Graphics.setPen(FPen);
        Graphics.setBrush(Qt::NoBrush);
        Graphics.drawEllipse(handle);
        // As with the square handles, the fill is drawn with no pen and covers the inner half of
        // the outline drawn just before it.
        Graphics.setPen(Qt::NoPen);
        Graphics.setBrush(FRotateBrush);
        Graphics.drawEllipse(handle);
    }
}
