#pragma once

#include "imaging/io/IOResult.h"
#include "imaging/io/WorkImage.h"
#include "imaging/resize/ResizeInfo.h"
#include "records/ConvertRecords.h"

#include <QList>

#include <functional>

#include <memory>
#include <variant>
#include <vector>

struct TResizePreset {
    QString Name;
    TResizeInfo *Info = nullptr; // owned by the manager
};

// Turns resize requests into sizes and applies them to the work image. "Resample" scales the
// pixels; "resize" changes only the canvas around them. The program keeps one instance (see
// ResizeManagerInstance) and every step that needs it does nothing while there is none.
class TQxResizeManager {
public:
    TQxResizeManager();
    ~TQxResizeManager();
    TQxResizeManager(const TQxResizeManager &) = delete;
    TQxResizeManager &operator=(const TQxResizeManager &) = delete;

    // The box or final size for a source of Ow x Oh: the box for rules 1 to 3, the fitted size
    // for rule 0, the scaled size for a per cent; the source size when Mode refuses or when there
    // is no request.
    void GetResizeSize(qint32 Ow, qint32 Oh, const TResizeInfo *Info, qint32 &Width, qint32 &Height) const;
    // The size the pixels are scaled to.
    void GetResampleSize(qint32 Ow, qint32 Oh, const TResizeInfo *Info, qint32 &Width, qint32 &Height) const;
    // The smallest size of the source's aspect that covers Iw x Ih.
    void FitCrop(qint32 Ow, qint32 Oh, qint32 Iw, qint32 Ih, qint32 &W, qint32 &H) const;
    // The final canvas size of the output for a source of Params' original size, a pixel border
    // included.
    void GetTargertSize(const TResizeInfo *PRs, const TBorderInfo *Pb, const IOParams &Params, qint32 &Tw,
                        qint32 &Th) const;

    // Scales the work image's pixels to the resample size of the request (at least 1 x 1); rule 3
    // then cuts the covering picture to the box, centred. A size beyond the pixel budget fails
    // with that reason and leaves the picture as it was. `breathe` is the resampler's (see
    // ResampleImageTo).
    [[nodiscard]] IOResult ResampleImage(const TResizeInfo *Info, WorkImage &Ievt,
                                         const std::function<void()> &breathe = {}) const;
    // Puts the work image on the box-sized canvas of rule 2 (grown by a border when one applies),
    // centred, the new area in the request's background colour; fails like ResampleImage.
    [[nodiscard]] IOResult ResizeImage(const TResizeInfo *Info, const TBorderInfo *BorderInfo, WorkImage &Ievt) const;

    // Resize presets read from a folder of XML files.
    void Init(const QString &PresetPath);
    // Reads every preset file; false with a message when a file is not well-formed or an
    // attribute is not a whole number (the presets read before it stay).
    bool LoadResizePreset(QString *ErrorText = nullptr);
    int GetPercentPresetCount() const { return int(FPercentPresets.size()); }
    int GetSizePresetCount() const { return int(FSizePersets.size()); }
    const QList<TResizePreset> &PercentPresets() const { return FPercentPresets; }
    const QList<TResizePreset> &SizePresets() const { return FSizePersets; }
    const QString &PresetPath() const { return FPresetPath; }
    void Shutdown() {}

private:
    // A preset's record, held where the pointers handed out stay valid.
    struct OwnedPreset {
        TResizeInfo info;
    };
    void clearPresets();

    QString FPresetPath;
    QList<TResizePreset> FPercentPresets;
    QList<TResizePreset> FSizePersets;
    std::vector<std::unique_ptr<OwnedPreset>> owned_;
};

// The program-wide instance, or nullptr while none exists.
TQxResizeManager *ResizeManagerInstance();
void SetResizeManagerInstance(TQxResizeManager *manager);
