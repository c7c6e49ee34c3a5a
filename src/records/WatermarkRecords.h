#pragma once

// The watermark request of a job: at most one text and one image watermark, with their
// placement, shadow and text settings. Plain data owned by whoever builds the job; the engine only
// reads it, except TTextInfo::Count, which it sets for every image.
//
// Colours here are 32-bit ARGB (alpha in the top byte), except TShadowInfo::Color, 0x00BBGGRR.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Anchor of a box on its background, rows top to bottom, columns left to right.
enum TAlignMode : quint8 {
    amTopLeft = 0,
    amTopCenter = 1,
    amTopRight = 2,
    amCenterLeft = 3,
    amCenter = 4,
    amCenterRight = 5,
    amButtomLeft = 6,
    amButtomCenter = 7,
    amButtomRight = 8,
};

enum TWrapMode : quint8 {
    wmManual = 0, // placed once
    wmTile = 1,   // repeated over the whole picture
};

// Alignment of each text line within the text block.
enum TStringAlign : quint8 {
    saLeft = 0,
    saCenter = 1,
    saRight = 2,
};

// Bits of TTextInfo::FontStyle.
enum TFontStyleBit : quint8 {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeout = 8,
};

struct TAlignInfo {
    TAlignMode ModeIdx = amTopLeft;
    qint32 OffsetX = 0; // per cent of the background width, added whatever the alignment
    qint32 OffsetY = 0; // per cent of the background height
};

struct TShadowInfo {
    qint32 Angle = 45;           // degrees, 0 = to the right, 90 = downwards
    qint32 Distance = 5;         // per cent of the layer's smaller side
    qint32 Opacity = 60;         // per cent
    float Blur = 3;              // radius in pixels of the 200-pixel-wide shadow
    quint32 Color = 0x00000000;  // 0x00BBGGRR
};

struct TTextInfo {
    QStringList Text;
    bool EdgeEnable = false;
    float EdgeThickness = 0;        // per cent of the stroke unit
    quint32 EdgeColor = 0xFFFFFFFF; // ARGB
    QString FontName = QStringLiteral("Arial");
    quint32 FontColor = 0xFF000000; // ARGB
    quint8 FontStyle = 0;           // TFontStyleBit set
    TStringAlign FontAlign = saLeft;
    qint32 Count = 0;               // index of the current image, set by the engine
    bool IsPre = true;              // set: Text; clear: WarterMarkList[Count]
    QList<QStringList> WarterMarkList;
};

struct TTextWatermarkInfo {
    TTextInfo TextInfo;
    TShadowInfo *Shadow = nullptr; // none: no shadow
    TAlignInfo Align;
    TWrapMode Mode = wmManual;
    float Scale = 20;  // per cent of the picture area
    float Rotate = 0;  // degrees, clockwise
    qint32 Gap = 0;    // tile spacing, per cent of the tile size
    qint32 Opacity = 100;
};

struct TImageWatermarkInfo {
    QString ImageFileName;
    TShadowInfo *Shadow = nullptr; // carried; image watermarks have no shadow
    TAlignInfo Align;
    TWrapMode Mode = wmManual;
    float Scale = 20;
    float rotate = 0;
    qint32 Gap = 0;
    qint32 Opacity = 100;
};

struct TWatermarkInfo {
    TTextWatermarkInfo *TwmInfo = nullptr;
    TImageWatermarkInfo *IwmInfo = nullptr;
};
