#include "imaging/watermark/TQxLayer.h"

#include "imaging/resize/ScaleToFit.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The same turn QPainter::rotate applies, about Centre: positive degrees clockwise on a y-down
// image. Hit tests and axis updates use it so that they agree with the drawing to the bit.
QTransform rotationAbout(QPointF Centre, double Degrees)
{
    QTransform turn;
    turn.translate(Centre.x(), Centre.y()).rotate(Degrees).translate(-Centre.x(), -Centre.y());
    return turn;
}

// The box that fits Scale per cent of the background with the given width/height ratio: the
// height binds when the box is relatively narrower than the background, the width otherwise.
void fitBox(float Ratio, float Scale, float BackWidth, float BackHeight, float &Width, float &Height)
{
    if (Ratio <= BackWidth / BackHeight) {
        Height = BackHeight * Scale / 100;
        Width = Ratio * Height;
    } else {
        Width = BackWidth * Scale / 100;
        Height = Width / Ratio;
    }
}

// QPainter's smooth transform samples bilinearly, which aliases when a large bitmap is drawn far
// smaller; an area-averaged copy near the target size keeps the drawn picture smooth.
QImage sizedForDrawing(const QImage &Bitmap, QSizeF Target)
{
    const int w = static_cast<int>(std::ceil(Target.width()));
    const int h = static_cast<int>(std::ceil(Target.height()));
    if (w <= 0 || h <= 0 || (Bitmap.width() < 2 * w && Bitmap.height() < 2 * h))
        return Bitmap;
    return Bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A transparent copy of one tile cell with the bitmap scaled into its top-left corner and its
// alpha multiplied by Opacity per cent.
QImage tileCell(const QImage &Bitmap, int CellWidth, int CellHeight, int PictureWidth, int PictureHeight, qint32 Opacity)
{
    QImage cell(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull())
        return cell;
    cell.fill(Qt::transparent);
    const QImage picture = Bitmap.scaled(PictureWidth, PictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!picture.isNull()) {
        QPainter painter(&cell);
        painter.setOpacity(Opacity / 100.0);
        painter.drawImage(0, 0, picture);
    }
    return cell;
}

} // namespace

TQxLayer::TQxLayer() : FTracker(this)
{
    FTracker.FDrawLines = true;
    FTracker.FDrawRotate = true;
}

TQxLayer::~TQxLayer() = default;

void TQxLayer::UpdateShadowInfo(const TShadowInfo *PShadow)
{
    if (!PShadow) {
        FShadowEnable = false;
        return;
    }
    FShadowEnable = true;
    FShadowOpacity = PShadow->Opacity;
    FShadowAngle = PShadow->Angle;
    FShadowBlur = PShadow->Blur;
    FShadowDistance = PShadow->Distance;
    FShadowColor = PShadow->Color;
}

void TQxLayer::Resize(TAlignMode Am, float Scale, float BackWidth, float BackHeight)
{
    if (FRatio == 0 || FHeight == 0 || BackHeight == 0)
        return;
    float w = 0, h = 0;
    fitBox(FRatio, Scale, BackWidth, BackHeight, w, h);
    SetBoxSize(Am, w, h);
}

void TQxLayer::Resize(TAlignMode Am, float Size)
{
    // A negative area has no box; its square root would put NaN into the geometry.
    if (FRatio == 0 || Size < 0)
        return;
    const float h = std::sqrt(Size / FRatio);
    SetBoxSize(Am, h * FRatio, h);
}

void TQxLayer::SetBoxSize(TAlignMode Am, float W, float H)
{
    const float dw = W - FWidth;
    const float dh = H - FHeight;
    FWidth = W;
    FHeight = H;
    const int column = Am % 3;
    const int row = Am / 3;
    if (column == 1)
        FX -= dw / 2;
    else if (column == 2)
        FX -= dw;
    if (row == 1)
        FY -= dh / 2;
    else if (row == 2)
        FY -= dh;
    if (FWidth < FMinWidth) {
        FWidth = FMinWidth;
        if (FRatio != 0)
            FHeight = FMinWidth / FRatio;
    }
    if (FHeight < FMinHeight) {
        FHeight = FMinHeight;
        FWidth = FMinHeight * FRatio;
    }
    UpdateAxis();
    UpdateShadowPosition();
}

void TQxLayer::Resize(TTrackerNode Node, float CursorX, float CursorY)
{
    if (FRatio == 0)
        return;
    if (Node < tnRotate) {
        const QPointF p = Unrotated(QPointF(CursorX, CursorY));
        const bool west = Node == tnNW || Node == tnCW || Node == tnSW;
        const bool east = Node == tnNE || Node == tnCE || Node == tnSE;
        const bool north = Node == tnNW || Node == tnNC || Node == tnNE;
        const bool south = Node == tnSW || Node == tnSC || Node == tnSE;
        const float right = FX + FWidth;
        const float bottom = FY + FHeight;

        float w = FWidth;
        float h = FHeight;
        if (west)
            w = right - static_cast<float>(p.x());
        if (east)
            w = static_cast<float>(p.x()) - FX;
        if (north)
            h = bottom - static_cast<float>(p.y());
        if (south)
            h = static_cast<float>(p.y()) - FY;
        if (FAspectRatio) {
            const bool horizontal = west || east;
            const bool corner = horizontal && (north || south);
            // A corner keeps the ratio of the side the pointer changed relatively more (compared
            // cross-multiplied, so an empty box divides nothing); an edge handle drags the other side.
            const bool widthDecides =
                corner ? std::abs(w - FWidth) * FHeight >= std::abs(h - FHeight) * FWidth : horizontal;
            if (widthDecides)
                h = w / FRatio;
            else
                w = h * FRatio;
        }
        if (w < FMinWidth) {
            w = FMinWidth;
            if (FAspectRatio)
                h = w / FRatio;
        }
        if (h < FMinHeight) {
            h = FMinHeight;
            if (FAspectRatio)
                w = h * FRatio;
        }

        // The edges opposite the handle stay; a side no handle edge belongs to stays centred.
        const float left = west ? right - w : east ? FX : FX + (FWidth - w) / 2;
        const float top = north ? bottom - h : south ? FY : FY + (FHeight - h) / 2;
        const float axisX = FWidth != 0 ? (static_cast<float>(FAxis.x()) - FX) * w / FWidth : w / 2;
        const float axisY = FHeight != 0 ? (static_cast<float>(FAxis.y()) - FY) * h / FHeight : h / 2;
        FX = left;
        FY = top;
        FWidth = w;
        FHeight = h;
        MoveAxisTo(QPointF(left + axisX, top + axisY));
    }
    UpdateShadowPosition();
}

void TQxLayer::Move(float CursorX, float CursorY)
{
    const float dx = CursorX - static_cast<float>(FCursorOrigin.x());
    const float dy = CursorY - static_cast<float>(FCursorOrigin.y());
    FX += dx;
    FY += dy;
    FAxis += QPointF(dx, dy);
    FCursorOrigin = QPointF(CursorX, CursorY);
}

void TQxLayer::MoveTo(float X, float Y)
{
    FX = X;
    FY = Y;
    FAxis = QPointF(FX + FWidth / 2, FY + FHeight / 2);
}

void TQxLayer::SetShadowBlur(long double Value)
{
    FShadowBlur = Value;
}

void TQxLayer::SetShadowColor(quint32 Value)
{
    FShadowColor = Value;
}

void TQxLayer::Align(float BackWidth, float BackHeight, const TAlignInfo &Align, QPointF Origin)
{
    const float dx = static_cast<float>(RoundHalfEven(static_cast<long double>(Align.OffsetX) * BackWidth / 100));
    const float dy = static_cast<float>(RoundHalfEven(static_cast<long double>(Align.OffsetY) * BackHeight / 100));
    const int column = Align.ModeIdx % 3;
    const int row = Align.ModeIdx / 3;

    float x = dx;
    if (column == 1)
        x = static_cast<float>(RoundHalfEven(static_cast<long double>(BackWidth) / 2 - FWidth / 2)) + dx;
    else if (column == 2)
        x = BackWidth - FWidth + dx;
    float y = dy;
    if (row == 1)
        y = static_cast<float>(RoundHalfEven(static_cast<long double>(BackHeight) / 2 - FHeight / 2)) + dy;
    else if (row == 2)
        y = BackHeight - FHeight + dy;

    FX = static_cast<float>(Origin.x()) + x;
    FY = static_cast<float>(Origin.y()) + y;

    // Without rotation UpdateAxis only centres the axis, which is what a freshly placed box needs.
    const double rotate = FRotate;
    FRotate = 0;
    UpdateAxis();
    FRotate = rotate;
}

void TQxLayer::ResizeUnitImage(float Scale, float BackWidth, float BackHeight)
{
    if (FRatio == 0 || FUnitHeight == 0 || BackHeight == 0)
        return;
    fitBox(FRatio, Scale, BackWidth, BackHeight, FUnitWidth, FUnitHeight);
    // A tile keeps at least one pixel across its narrow side.
    if (FRatio > 1 && FUnitHeight < 1) {
        FUnitHeight = 1;
        FUnitWidth = FRatio;
    } else if (FRatio < 1 && FUnitWidth < 1) {
        FUnitWidth = 1;
        FUnitHeight = 1 / FRatio;
    }
}

void TQxLayer::ResizeUnitImage(float Size)
{
    if (FRatio != 0 && Size >= 0) {
        FUnitHeight = std::sqrt(Size / FRatio);
        FUnitWidth = FRatio * FUnitHeight;
    }
}

void TQxLayer::UpdateUnitImage()
{
    if (FBmp.isNull() || FUnitWidth == 0 || FUnitHeight == 0)
        return;
    // The gap lies right of and below the picture, so the grid's first picture starts at the
    // grid origin.
    const float gx = FUnitGap * FUnitWidth / 200;
    const float gy = FUnitGap * FUnitHeight / 200;
    const int cw = RoundHalfEven(2 * gx + FUnitWidth);
    const int ch = RoundHalfEven(2 * gy + FUnitHeight);
    const int pw = RoundHalfEven(FUnitWidth);
    const int ph = RoundHalfEven(FUnitHeight);
    FUnitBmp = tileCell(FBmp, cw, ch, pw, ph, FOpacity);
    if (FShadowEnable && !FShadowBmp.isNull())
        FUnitShadowBmp = tileCell(FShadowBmp, cw, ch, pw, ph, FShadowOpacity);
}

void TQxLayer::UpdateAxis()
{
    const QPointF centre(FX + FWidth / 2, FY + FHeight / 2);
    if (centre.x() == FAxis.x() && centre.y() == FAxis.y())
        return;
    MoveAxisTo(centre);
}

void TQxLayer::MoveAxisTo(QPointF Centre)
{
    // Where the point is drawn under the current rotation: turning about it from now on draws
    // the box there if the box moves by the same amount.
    const QPointF drawn = rotationAbout(FAxis, FRotate).map(Centre);
    FX += static_cast<float>(drawn.x() - Centre.x());
    FY += static_cast<float>(drawn.y() - Centre.y());
    FAxis = drawn;
}

void TQxLayer::UpdateShadowPosition()
{
    const float m = std::min(EffectiveWidth(), EffectiveHeight());
    if (FShadowAngle < 0 || FShadowAngle > 360)
        return;
    const auto a = static_cast<float>(FShadowAngle * std::numbers::pi_v<long double> / 180);
    const float d = FShadowDistance * m / 100;
    FShadowX = std::cos(a) * d;
    FShadowY = d * std::sin(a);
}

void TQxLayer::UpdateMinSize()
{
    if (FBmp.isNull())
        return;
    if (FBmp.height() < FBmp.width()) {
        FMinHeight = 1;
        FMinWidth = FRatio;
    } else {
        FMinWidth = 1;
        if (FRatio != 0)
            FMinHeight = 1 / FRatio;
    }
}

void TQxLayer::Render(QPainter &Graphics, QPointF Origin)
{
    Draw(Graphics, &Origin, false);
}

void TQxLayer::Render(QPainter &Graphics)
{
    Draw(Graphics, nullptr, true);
}

void TQxLayer::Draw(QPainter &Graphics, const QPointF *TileOrigin, bool RoundShadow)
{
    if (!FVisible)
        return;
    // Every layer sets its own world transform; the caller's painter state comes back afterwards.
    Graphics.save();
    Graphics.resetTransform();
    if (!FBmp.isNull()) {
        Graphics.setRenderHint(QPainter::Antialiasing);
        Graphics.setRenderHint(QPainter::SmoothPixmapTransform);
        if (TileOrigin && FWrapMode == wmTile)
            DrawTiles(Graphics, *TileOrigin);
        else
            DrawPlaced(Graphics, RoundShadow);
    }
    if (FSelectable && FSelected) {
        // Handles may stick out of the picture area the engine clips to.
        Graphics.resetTransform();
        Graphics.setClipRect(QRectF(0, 0, 6000, 6000));
        // The layer's opacity belongs to its picture; the handles are drawn solid.
        Graphics.setOpacity(1);
        Graphics.setWorldTransform(rotationAbout(FAxis, FRotate));
        FTracker.Render(Graphics);
    }
    Graphics.restore();
}

void TQxLayer::DrawPlaced(QPainter &Graphics, bool RoundShadow) const
{
    Graphics.setWorldTransform(rotationAbout(FAxis, FRotate));
    if (FShadowEnable && !FShadowBmp.isNull()) {
        QRectF target(FX + FShadowX, FY + FShadowY, FWidth, FHeight);
        if (RoundShadow)
            target = QRectF(RoundHalfEven(target.x()), RoundHalfEven(target.y()), RoundHalfEven(target.width()),
                            RoundHalfEven(target.height()));
        Graphics.setOpacity(FShadowOpacity / 100.0);
        Graphics.drawImage(target, sizedForDrawing(FShadowBmp, target.size()));
    }
    const QRectF target(FX, FY, FWidth, FHeight);
    Graphics.setOpacity(FOpacity / 100.0);
    Graphics.drawImage(target, sizedForDrawing(FBmp, target.size()));
}

void TQxLayer::DrawTiles(QPainter &Graphics, QPointF Origin) const
{
    const QPaintDevice *device = Graphics.device();
    const QRectF clip = Graphics.hasClipping() ? Graphics.clipBoundingRect()
                                               : QRectF(0, 0, device->width(), device->height());
    // The grid starts at Origin and turns about the centre of a clip-sized area placed there.
    const QPointF centre(Origin.x() + clip.width() / 2, Origin.y() + clip.height() / 2);
    QTransform grid;
    grid.translate(centre.x(), centre.y()).rotate(FRotate).translate(Origin.x() - centre.x(), Origin.y() - centre.y());
    Graphics.setWorldTransform(grid);
    // The clip region in grid coordinates, with a margin so that anti-aliased edges of the fill
    // stay outside the clip.
    const QRectF area = grid.inverted().mapRect(clip).adjusted(-2, -2, 2, 2);
    if (FShadowEnable && !FUnitShadowBmp.isNull()) {
        QBrush shadow(FUnitShadowBmp);
        shadow.setTransform(QTransform::fromTranslate(FShadowX, FShadowY));
        Graphics.fillRect(area, shadow);
    }
    if (!FUnitBmp.isNull())
        Graphics.fillRect(area, QBrush(FUnitBmp));
}

void TQxLayer::SetThumbSize(qint32 Width, qint32 Height)
{
    FThumbWidth = Width;
    FThumbHeight = Height;
}

float TQxLayer::EffectiveWidth() const
{
    switch (FWrapMode) {
    case wmManual:
        return FWidth;
    case wmTile:
        return FUnitWidth;
    }
    return 0;
}

float TQxLayer::EffectiveHeight() const
{
    switch (FWrapMode) {
    case wmManual:
        return FHeight;
    case wmTile:
        return FUnitHeight;
    }
    return 0;
}

bool TQxLayer::CursorInRect(float X, float Y) const
{
    const QPointF p = Unrotated(QPointF(X, Y));
    return p.x() >= FX && p.x() < FX + FWidth && p.y() >= FY && p.y() < FY + FHeight;
}

TTrackerNode TQxLayer::CursorInTracker(float X, float Y) const
{
    return FTracker.CursorInNode(X, Y);
}

QPointF TQxLayer::Unrotated(QPointF Point) const
{
    return rotationAbout(FAxis, -FRotate).map(Point);
}

void TQxLayer::SetOpacity(qint32 Value)
{
    FOpacity = Value;
    if (FWrapMode == wmTile)
        UpdateUnitImage();
}

void TQxLayer::SetRotate(double Value)
{
    FRotate = Value;
}

void TQxLayer::SetWrapMode(TWrapMode Value)
{
    FWrapMode = Value;
    if (FWrapMode == wmManual) {
        FSelectable = true;
    } else {
        FSelectable = false;
        UpdateShadowPosition();
    }
}

void TQxLayer::SetUnitGap(qint32 Value)
{
    FUnitGap = Value;
}

void TQxLayer::SetWidth(float Value)
{
    FWidth = Value;
    if (FAspectRatio && FRatio != 0)
        FHeight = Value / FRatio;
}

void TQxLayer::SetHeight(float Value)
{
    FHeight = Value;
    if (FAspectRatio)
        FWidth = Value * FRatio;
}

void TQxLayer::SetRatio(float Value)
{
    FRatio = Value;
    UpdateMinSize();
}

void TQxLayer::SetSelectable(bool Value)
{
    FSelectable = Value && FWrapMode == wmManual;
}

void TQxLayer::SetSelected(bool Value)
{
    FSelected = Value;
}

void TQxLayer::SetShadowAngle(long double Value)
{
    FShadowAngle = Value;
    UpdateShadowPosition();
}

void TQxLayer::SetShadowDistance(qint32 Value)
{
    FShadowDistance = Value;
    UpdateShadowPosition();
}

void TQxLayer::SetShadowOpacity(qint32 Value)
{
    FShadowOpacity = Value;
}
