#pragma once

#include "imaging/io/WorkImage.h"
#include "records/ConvertRecords.h"

#include <QRgb>

// Adds border margins around the work image. The program-wide instance exists only when someone
// creates it (the batch front end and tests do; the window does not), and the pipeline's border
// step adds margins only while it exists.
class TQxBorderManager {
public:
    // Margins of PBorder in its colour around the picture: pixels, or with BorderMethod 1 per cent
    // of the picture's width (left, right) and height (top, bottom), ties rounded to even. Nothing
    // happens without a record or with ApplyBorder clear.
    void AddBorder(const TBorderInfo *PBorder, WorkImage &image) const;
};

TQxBorderManager *BorderManagerInstance();
void SetBorderManagerInstance(TQxBorderManager *manager);
