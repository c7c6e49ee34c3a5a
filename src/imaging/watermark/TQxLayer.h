#pragma once

#include "imaging/watermark/TQxTracker.h"
#include "records/WatermarkRecords.h"

#include <QImage>
#include <QPointF>

class QPainter;

// A watermark layer: a rectangular, optionally rotated and semi-transparent bitmap drawn over the
// picture once (manual placement) or repeated over it (tiling), with an optional soft shadow.
// Coordinates are pixels of the target image, x right and y down; angles are degrees, clockwise.
//
// The fields are public because the engine and a layer editor read them; writes that have side
// effects go through the Set... functions, which mirror the properties of the layer.
class TQxLayer {
public:
    TQxLayer();
    virtual ~TQxLayer();
    TQxLayer(const TQxLayer &) = delete;
    TQxLayer &operator=(const TQxLayer &) = delete;

    virtual void Init() = 0;
    // Copies the shadow settings, or switches the shadow off for none.
    virtual void UpdateShadowInfo(const TShadowInfo *PShadow);
    // Scales the box to Scale per cent of the background, keeping FRatio, anchored at Am.
    virtual void Resize(TAlignMode Am, float Scale, float BackWidth, float BackHeight);
    // Drags the edges of Node to the pointer (interactive).
    virtual void Resize(TTrackerNode Node, float CursorX, float CursorY);
    // Drags the box by the pointer's movement since FCursorOrigin (interactive).
    virtual void Move(float CursorX, float CursorY);
    virtual void SetShadowBlur(long double Value);
    virtual void SetShadowColor(quint32 Value); // 0x00BBGGRR

    // Scales the box to an area of Size square pixels, keeping FRatio, anchored at Am.
    void Resize(TAlignMode Am, float Size);
    // Places the box on a background of that size whose top-left corner is Origin.
    void Align(float BackWidth, float BackHeight, const TAlignInfo &Align, QPointF Origin);
    // Sets the top-left corner; the rotation centre becomes the box centre.
    void MoveTo(float X, float Y);
    void ResizeUnitImage(float Scale, float BackWidth, float BackHeight);
    void ResizeUnitImage(float Size);
    // Rebuilds the tile bitmaps FUnitBmp and FUnitShadowBmp.
    void UpdateUnitImage();
    // Moves the rotation centre to the box centre without moving the drawn picture.
    void UpdateAxis();
    void UpdateShadowPosition();
    void UpdateMinSize();
    // Draws the layer as the engine does: manual placement or tiles over the clip region, whose
    // grid starts at Origin.
    void Render(QPainter &Graphics, QPointF Origin);
    // Draws the layer as manual placement whatever its wrap mode.
    void Render(QPainter &Graphics);
    void SetThumbSize(qint32 Width, qint32 Height);

    float EffectiveWidth() const;
    float EffectiveHeight() const;
    bool CursorInRect(float X, float Y) const;
    TTrackerNode CursorInTracker(float X, float Y) const;
    // The point turned by -FRotate about FAxis: the layer's unrotated frame.
    QPointF Unrotated(QPointF Point) const;

    void SetOpacity(qint32 Value);
    void SetRotate(double Value);
    void SetWrapMode(TWrapMode Value);
    void SetUnitGap(qint32 Value);
    void SetWidth(float Value);
    void SetHeight(float Value);
    void SetRatio(float Value);
    void SetSelectable(bool Value);
    void SetSelected(bool Value);
    void SetShadowAngle(long double Value);
    void SetShadowDistance(qint32 Value);
    void SetShadowOpacity(qint32 Value);

    float FX = 0;
    float FY = 0;
    float FWidth = 100;
    float FHeight = 100;
    float FUnitWidth = 100;
    float FUnitHeight = 100;
    qint32 FUnitGap = 0;
    float FShadowX = 0;
    float FShadowY = 0;
    QPointF FAxis{50, 50};
    QPointF FCursorOrigin{0, 0};
    float FRatio = 1;
    bool FCroped = true;
    bool FAspectRatio = true;
    bool FVisible = true;
    bool FShadowEnable = false;
    bool FSelectable = true;
    bool FSelected = false;
    double FRotate = 0;
    qint32 FOpacity = 100;
    TWrapMode FWrapMode = wmManual;
    TQxTracker FTracker;
    QImage FBmp;          // ARGB32 premultiplied; null = none
    QImage FShadowBmp;
    QImage FUnitBmp;
    QImage FUnitShadowBmp;
    float FMinWidth = 1;
    float FMinHeight = 1;
    qint32 FThumbWidth = 1000;
    qint32 FThumbHeight = 1000;
    qint32 FShadowOpacity = 0;
    long double FShadowAngle = 0;
    long double FShadowBlur = 0;
    qint32 FShadowDistance = 0;
    quint32 FShadowColor = 0; // 0x00BBGGRR
    bool FIsPre = false;

private:
    // Stores the new box size, moving FX, FY so that the anchor Am stays in place, then keeps the
    // minimum size, the drawn position and the shadow offset.
    void SetBoxSize(TAlignMode Am, float W, float H);
    // Makes the point (given in the unrotated frame) the rotation centre, shifting the box so that
    // the drawn picture stays where it is.
    void MoveAxisTo(QPointF Centre);
    // Both Render overloads: tiles over the clip region when TileOrigin is given and the layer is
    // tiled, otherwise the placed box (with the shadow rectangle on whole pixels when RoundShadow).
    void Draw(QPainter &Graphics, const QPointF *TileOrigin, bool RoundShadow);
    void DrawPlaced(QPainter &Graphics, bool RoundShadow) const;
    void DrawTiles(QPainter &Graphics, QPointF Origin) const;
};
