#pragma once

#include "imaging/watermark/TQxLayer.h"

#include <QString>

// A layer whose bitmap is a picture file, reduced to the thumb size when larger.
class TQxImageLayer : public TQxLayer {
public:
    void Init() override;
    // Loads the picture when the file exists; true when the layer has a bitmap afterwards (one
    // from an earlier file counts).
    bool UpdateSrcFile(const QString &fileName);

    QString FSrcFile;

private:
    void LoadSourceBitmap();
};
