#include "imaging/watermark/TQxTextLayer.h"

#include "imaging/resize/ScaleToFit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kTextInfoFontPixels = 72;
constexpr int kSmallestPoints = 24;
constexpr int kLargestPoints = 256;
constexpr int kShadowWidth = 200;
constexpr int kScratchSide = 30;


// The em size in whole pixels, as a logical font height has it: a point size counts at the
// resolution of the small scratch surface the text is measured on (96 dpi).
int emPixels(const QFont &Font)
{
    if (Font.pixelSize() > 0)
        return Font.pixelSize();
    const QImage scratch(kScratchSide, kScratchSide, QImage::Format_ARGB32_Premultiplied);
    return RoundHalfEven(static_cast<long double>(Font.pointSizeF()) * scratch.logicalDpiY() / 72);
}

QImage transparentBitmap(int Width, int Height)
{
    QImage bitmap(Width, Height, QImage::Format_ARGB32_Premultiplied);
    if (!bitmap.isNull())
        bitmap.fill(Qt::transparent);
    return bitmap;
}

// Strokes the outline with Edge (none: no stroke), then fills it with the winding rule, so the
// fill covers the stroke's inner half and overlapping glyphs stay solid.
void paintText(QImage &Bitmap, qreal Scale, QPainterPath Outline, const QPen *Edge, const QBrush &Fill)
{
    QPainter painter(&Bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    if (Edge)
        painter.strokePath(Outline, *Edge);
    Outline.setFillRule(Qt::WindingFill);
    painter.fillPath(Outline, Fill);
}

// 0x00BBGGRR as an opaque ARGB colour.
QRgb opaqueFromBgr(quint32 Color)
{
    return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

} // namespace

bool FontFamilyAvailable(const QString &Family)
{
    if (QFontDatabase::hasFamily(Family))
        return true;
    if (Family.trimmed().isEmpty())
        return false;
    const QString unknownFallback = QFontInfo(QFont(QStringLiteral("Velmoz Unmatched Family"))).family();
    return QFontInfo(QFont(Family)).family() != unknownFallback;
}

TQxTextLayer::TQxTextLayer() : FFont(QStringLiteral("Arial")), FPen(Qt::white), FBrush(Qt::black)
{
    FFont.setPixelSize(kTextInfoFontPixels);
    FPen.setWidthF(1);
    FPen.setJoinStyle(Qt::RoundJoin);
}

void TQxTextLayer::Init()
{
}

void TQxTextLayer::UpdateShadowInfo(const TShadowInfo *PShadow)
{
    TQxLayer::UpdateShadowInfo(PShadow);
    UpdateTextShadow();
}

void TQxTextLayer::SetShadowBlur(long double Value)
{
    TQxLayer::SetShadowBlur(Value);
    UpdateTextShadow();
}

void TQxTextLayer::SetShadowColor(quint32 Value)
{
    TQxLayer::SetShadowColor(Value);
    UpdateTextShadow();
}

void TQxTextLayer::UpdateTextInfo(const TTextInfo &TextInfo)
{
    if (TextInfo.Text.isEmpty())
        return;
    // Without preset lines the text is the current image's entry; an index past the list leaves
    // the layer as it is.
    if (TextInfo.IsPre) {
        FText = TextInfo.Text;
    } else {
        if (TextInfo.Count < 0 || TextInfo.Count >= TextInfo.WarterMarkList.size())
            return;
        FText = TextInfo.WarterMarkList[TextInfo.Count];
    }
    if (FontFamilyAvailable(TextInfo.FontName)) {
        QFont font(TextInfo.FontName);
        font.setPixelSize(kTextInfoFontPixels);
        font.setBold(TextInfo.FontStyle & fsBold);
        font.setItalic(TextInfo.FontStyle & fsItalic);
        font.setUnderline(TextInfo.FontStyle & fsUnderline);
        font.setStrikeOut(TextInfo.FontStyle & fsStrikeout);
        FFont = font;
    }
    FBrush = QBrush(QColor::fromRgba(TextInfo.FontColor));
    FEdgeEnable = TextInfo.EdgeEnable;
    FPenThickness = TextInfo.EdgeThickness;
    FPen.setColor(QColor::fromRgba(TextInfo.EdgeColor));
    FAlign = TextInfo.FontAlign;
    RebuildTextBitmap();
}

void TQxTextLayer::SetText(const QStringList &Text)
{
    FText = Text;
    ResizeFont(FFont);
    RebuildTextBitmap();
}

void TQxTextLayer::SetFont(const QFont &Font)
{
    ResizeFont(Font);
    RebuildTextBitmap();
}

void TQxTextLayer::SetBrush(const QBrush &Brush)
{
    FBrush = Brush;
    RebuildTextBitmap();
}

void TQxTextLayer::SetPenColor(QRgb Color)
{
    FPen.setColor(QColor::fromRgba(Color));
    RebuildTextBitmap();
}

void TQxTextLayer::SetPenThickness(float Value)
{
    FPenThickness = Value;
    RebuildTextBitmap();
}

void TQxTextLayer::SetEdgeEnable(bool Value)
{
    FEdgeEnable = Value;
    RebuildTextBitmap();
}

void TQxTextLayer::SetStringAlgin(TStringAlign StringAlign)
{
    FAlign = StringAlign;
    RebuildTextBitmap();
}

void TQxTextLayer::ResizeFont(const QFont &Font)
{
    FFont = Font;
    if (!FText.isEmpty()) {
        const qint32 points = RoundHalfEven(static_cast<long double>(FHeight) / FText.size());
        FFont.setPointSize(std::clamp(points, kSmallestPoints, kLargestPoints));
    }
}

TQxTextLayer::TextBlock TQxTextLayer::MeasureText()
{
    TextBlock block;
    const int lineHeight = emPixels(FFont);
    if (lineHeight <= 0)
        return block;
    block.lineHeight = lineHeight;
    // Outlines and metrics of one font at the whole-pixel em size, unhinted so that the outlines
    // scale exactly: the shadow is the same outline drawn smaller.
    QFont font(FFont);
    font.setPixelSize(lineHeight);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);

    // The stroke unit: 0.4 of one letter's advance.
    const qreal unit = (metrics.horizontalAdvance(QStringLiteral("aa")) - metrics.horizontalAdvance(QStringLiteral("a"))) * 0.4;
    FPen.setWidthF(std::max<qreal>(0, unit * FPenThickness / 100));
    FEdgeHeight = static_cast<float>(0.4 * unit);
    const qreal edgeRoom = EdgeDrawn() ? FPen.widthF() / 2 : 0;

    qreal lineBoxHeight = 0;
    for (const QString &text : std::as_const(FText)) {
        TextLine line;
        if (!text.isEmpty()) {
            line.outline.addText(0, metrics.ascent(), font, text);
            qreal left = 0;
            qreal right = metrics.horizontalAdvance(text);
            if (!line.outline.isEmpty()) {
                const QRectF ink = line.outline.boundingRect();
                left = std::min(left, ink.left());
                right = std::max(right, ink.right());
            }
            line.left = left - edgeRoom;
            line.width = right - left + 2 * edgeRoom;
            block.width = std::max(block.width, line.width);
            lineBoxHeight = metrics.lineSpacing();
        }
        block.lines.append(line);
    }
    const auto count = static_cast<qreal>(FText.size());
    block.height = lineBoxHeight + (count - 1) * block.lineHeight + count * FEdgeHeight;
    return block;
}

bool TQxTextLayer::EdgeDrawn() const
{
    // A zero-width pen would be a one-pixel cosmetic line; a zero edge draws nothing.
    return FEdgeEnable && FPen.widthF() > 0;
}

QPainterPath TQxTextLayer::BlockOutline(const TextBlock &Block) const
{
    // Aligned within the text bitmap as first drawn, before any thumb limit.
    const qreal alignWidth = RoundHalfEven(Block.width);
    QPainterPath path;
    for (qsizetype i = 0; i < Block.lines.size(); ++i) {
        const TextLine &line = Block.lines[i];
        qreal x = 0;
        if (FAlign == saCenter)
            x = (alignWidth - line.width) / 2;
        else if (FAlign == saRight)
            x = alignWidth - line.width;
        const qreal y = static_cast<qreal>(i) * Block.lineHeight + static_cast<qreal>(i + 1) * FEdgeHeight;
        path.addPath(line.outline.translated(x - line.left, y));
    }
    return path;
}

void TQxTextLayer::RebuildTextBitmap()
{
    FBmp = QImage();
    const TextBlock block = MeasureText();
    if (block.width <= 0 || block.height <= 0)
        return;
    FBmp = transparentBitmap(RoundHalfEven(block.width), RoundHalfEven(block.height));
    if (FBmp.isNull())
        return;
    paintText(FBmp, 1, BlockOutline(block), EdgeDrawn() ? &FPen : nullptr, FBrush);

    // The bitmap is kept under the thumb size, but never below half the layer's height: the
    // text must not be enlarged from a tiny bitmap when the layer is drawn.
    if (FBmp.width() >= FThumbWidth || FBmp.height() >= FThumbHeight) {
        qint32 width = FBmp.width();
        qint32 height = FBmp.height();
        ScaleToFit(FBmp.width(), FBmp.height(), FThumbWidth, FThumbHeight, width, height);
        if (2.0L * height < FHeight) {
            height = RoundHalfEven(static_cast<long double>(FHeight) / 2);
            width = std::max(1, RoundHalfEven(static_cast<long double>(height) * FRatio));
        }
        FBmp = FBmp.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    UpdateTextShadow();
    SetRatio(static_cast<float>(FBmp.width()) / static_cast<float>(FBmp.height()));
}

void TQxTextLayer::UpdateTextShadow()
{
    if (!FShadowEnable || FBmp.isNull())
        return;
    FShadowBmp = QImage();
    const TextBlock block = MeasureText();
    if (block.width <= 0 || block.height <= 0)
        return;
    // Always 200 pixels wide: the blur radius is measured in pixels of this bitmap, whatever the
    // size of the text.
    const qreal shrink = block.width / kShadowWidth;
    FShadowBmp = transparentBitmap(kShadowWidth, RoundHalfEven(block.height / shrink));
    if (FShadowBmp.isNull())
        return;
    const QRgb colour = opaqueFromBgr(FShadowColor);
    QPen pen(FPen);
    pen.setColor(colour);
    paintText(FShadowBmp, 1 / shrink, BlockOutline(block), EdgeDrawn() ? &pen : nullptr, QBrush(colour));
    shadowProc_.ShadowPRoc(FShadowBmp, FShadowBlur, colour, 1);
    if (FWrapMode == wmTile)
        UpdateUnitImage();
    UpdateShadowPosition();
}
