#pragma once

// The resize request of a job: a box with a fitting rule, or a per cent of the source size. The
// records are plain data owned by whoever builds the job or the preset.

#include <QString>
#include <QtGlobal>

#include <variant>

enum TResizeType : quint8 { rtBySize = 0, rtByPercent = 1 };

// Fitting rules of a box.
enum TResizeRule : quint8 {
    rrFit = 0,        // scaled to fit inside, aspect kept
    rrStretch = 1,    // exactly the box, aspect lost
    rrFitAndPad = 2,  // fitted, centred on a canvas of the box size in Background
    rrFillAndCrop = 3 // scaled to cover the box, centred, the overflow cut away
};

// When a box applies at all.
enum TResizeMode : quint8 {
    rmAlways = 0,
    rmOnlyEnlarge = 1, // only when the target is at least the source in both directions
    rmOnlyShrink = 2   // only when the target is at most the source in both directions
};

enum TResizeUnit : quint8 { ruPixels = 0, ruInches = 1, ruMillimetres = 2 };

// Resampling filters, by the index the panel and the presets store.
enum TResampleFilter : qint32 { rfNearest = 0, rfBilinear = 1, rfBicubic = 2 };

struct TBySizeInfo {
    float Width = 1024;
    float Height = 768;
    quint8 Unit = ruPixels;
    qint32 Resolution = -1; // dots per inch for inches and millimetres; > 0 is also written to the file
    quint8 Rule = rrFit;
    bool Switch = false;    // turn the box to the source's orientation
    quint8 Mode = rmAlways;
    qint32 Filter = rfBilinear;
    quint32 Background = 0x00FFFFFF; // 0x00BBGGRR
};

struct TByPercentInfo {
    qint32 Percent = 100;
    qint32 Filter = rfBilinear;
};

// The request itself: a box, a per cent, or none, which keeps the source size. The type of the
// request is the alternative held, so the two cannot disagree.
using TResizeRequest = std::variant<std::monostate, TBySizeInfo, TByPercentInfo>;

struct TResizeInfo {
    TResizeRequest PInfo;
    qint32 Width = 0; // the animated GIF's frame canvas when both are non-zero
    qint32 Height = 0;

    TResizeType ResizeType() const { return std::holds_alternative<TByPercentInfo>(PInfo) ? rtByPercent : rtBySize; }
    bool hasRequest() const { return !std::holds_alternative<std::monostate>(PInfo); }
    const TBySizeInfo *bySize() const { return std::get_if<TBySizeInfo>(&PInfo); }
    const TByPercentInfo *byPercent() const { return std::get_if<TByPercentInfo>(&PInfo); }
};
