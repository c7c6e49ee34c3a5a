#pragma once

#include "imaging/watermark/TQxLayer.h"
#include "imaging/watermark/TQxTextShadowPRoc.h"

#include <QBrush>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QStringList>

// A layer whose bitmap is rendered from lines of text as glyph outlines, with an optional edge
// stroke and a blurred, recoloured shadow built 200 pixels wide.
class TQxTextLayer : public TQxLayer {
public:
    TQxTextLayer();

    void Init() override;
    void UpdateShadowInfo(const TShadowInfo *PShadow) override;
    void SetShadowBlur(long double Value) override;
    void SetShadowColor(quint32 Value) override;

    // Takes lines, font, colours, edge and alignment and rebuilds; nothing without lines.
    void UpdateTextInfo(const TTextInfo &TextInfo);
    void SetText(const QStringList &Text);
    void SetFont(const QFont &Font);
    void SetBrush(const QBrush &Brush);
    void SetPenColor(QRgb Color);
    void SetPenThickness(float Value);
    void SetEdgeEnable(bool Value);
    void SetStringAlgin(TStringAlign StringAlign);
    void UpdateTextShadow();

    float FEdgeHeight = 0;
    bool FEdgeEnable = true;
    float FPenThickness = 0;
    TStringAlign FAlign = saLeft;
    QStringList FText;
    QFont FFont;
    QPen FPen;
    QBrush FBrush;

private:
    // One line's glyph outlines with the top of its box at y = 0 and its pen position at x = 0.
    // The box reaches from left to left + width: the advance (trailing spaces included) joined
    // with the outlines' own extent, widened by the edge stroke's outer half when it is drawn.
    struct TextLine {
        QPainterPath outline;
        qreal left = 0;
        qreal width = 0;
    };
    struct TextBlock {
        qreal lineHeight = 0; // em size of the font in whole pixels
        qreal width = 0;
        qreal height = 0;
        QList<TextLine> lines;
    };
    // Measures FText with FFont; also sets the edge pen's width and FEdgeHeight.
    TextBlock MeasureText();
    // Whether the outlines get an edge stroke; valid once MeasureText has set the pen's width.
    bool EdgeDrawn() const;
    // All lines placed in the block as the text bitmap is drawn, the shadow's at 1 / its scale.
    QPainterPath BlockOutline(const TextBlock &Block) const;
    void RebuildTextBitmap();
    // FFont becomes Font; with lines, its em size follows the layer height, between 24 and 256.
    void ResizeFont(const QFont &Font);

    // The layer's own blur, so that layers on different threads share no buffers.
    TQxTextShadowPRoc shadowProc_;
};

// Whether text in Family is drawn in that family or in the stand-in the font configuration names
// for it (Arial as Liberation Sans), not in the fallback any unknown name gets. The font database
// lists only real family names, so stand-ins are found through the font matcher.
bool FontFamilyAvailable(const QString &Family);
