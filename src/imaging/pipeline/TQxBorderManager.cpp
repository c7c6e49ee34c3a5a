/*
 * Adds coloured margins around a work image and keeps the program-wide manager pointer that
 * BorderManagerInstance returns and SetBorderManagerInstance replaces. AddBorder turns per-cent
 * margins into pixels, drops negative ones, then grows the canvas twice: once for the left and top
 * margins, once for the right and bottom ones.
 */
#include "imaging/pipeline/TQxBorderManager.h"

#include "imaging/proc/CanvasResize.h"
#include "imaging/resize/ScaleToFit.h"

namespace {
// Null until SetBorderManagerInstance stores a manager; nothing in this file deletes the pointer.
TQxBorderManager *g_instance = nullptr;
} // namespace

void TQxBorderManager::AddBorder(const TBorderInfo *PBorder, WorkImage &image) const
{
    if (!PBorder || !PBorder->ApplyBorder || image.Bitmap.isNull())
        return;
    qint32 left = PBorder->Left, right = PBorder->Right, top = PBorder->Top, bottom = PBorder->Bottom;
    const int w = image.Bitmap.width();
    const int h = image.Bitmap.height();
    if (PBorder->BorderMethod == 1) {
        // One per cent of the side in pixels: width 250 gives fx 2.5, so Left 3 becomes 7.5,
        // rounded to 8, and Left 1 becomes 2.5, rounded to 2.
        const long double fx = static_cast<long double>(w) / 100;
        const long double fy = static_cast<long double>(h) / 100;
        left = RoundHalfEven(PBorder->Left * fx);
        right = RoundHalfEven(PBorder->Right * fx);
        top = RoundHalfEven(PBorder->Top * fy);
        bottom = RoundHalfEven(PBorder->Bottom * fy);
    }
    // Negative margins would cut the picture; a border only ever adds.
    left = qMax(0, left);
    right = qMax(0, right);
    top = qMax(0, top);
    bottom = qMax(0, bottom);
    const QRgb color = RecordColorToRgb(PBorder->Color);
    // Aligning right and bottom puts the new area at the left and top. If either size exceeds the
    // pixel budget, this call gives a null image, and the next call then also gives null.
    image.Bitmap = ResizeCanvas(image.Bitmap, w + left, h + top, HorizontalAlign::Right, VerticalAlign::Bottom, 255, color);
    // Aligning left and top now puts the remaining area at the right and bottom.
    image.Bitmap = ResizeCanvas(image.Bitmap, w + left + right, h + top + bottom, HorizontalAlign::Left,
                                VerticalAlign::Top, 255, color);
}

TQxBorderManager *BorderManagerInstance()
{
    return g_instance;
}

void SetBorderManagerInstance(TQxBorderManager *manager)
{
    g_instance = manager;
}
