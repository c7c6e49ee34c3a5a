/*
 * Works out the sizes a resize request asks for and applies them to a WorkImage in two steps.
 * ResampleImage scales the pixels, and for fill-and-crop it also cuts them to the box. ResizeImage
 * puts the bitmap it holds, centred, on the box-sized canvas of fit-and-pad. Both steps start
 * again from the source size, which is the original size rather than the bitmap size.
 * GetResizeSize gives the box or final size, and GetResampleSize turns it into the scaled pixel
 * size. The program-wide instance is only a pointer stored through SetResizeManagerInstance.
 */
#include "imaging/resize/TQxResizeManager.h"

#include "imaging/io/PixelBudget.h"
#include "imaging/proc/CanvasResize.h"
#include "imaging/proc/Resample.h"
#include "imaging/resize/ScaleToFit.h"

#include <utility>

namespace {

// Not owned here. It stays nullptr until SetResizeManagerInstance is called.
TQxResizeManager *g_instance = nullptr;

// The box of a by-size request in pixels.
void boxOf(const TBySizeInfo &info, qint32 &Width, qint32 &Height)
{
    const long double w = info.Width;
    const long double h = info.Height;
    switch (info.Unit) {
    case ruInches:
        // Inches times dots per inch, e.g. 300 × 8.5 = 2550.
        Width = RoundHalfEven(info.Resolution * w);
        Height = RoundHalfEven(info.Resolution * h);
        break;
    case ruMillimetres:
        // Millimetres: 300 × 210 / 25.4 = 2480.31, which rounds to 2480.
        Width = RoundHalfEven(info.Resolution * w / 25.4L);
        Height = RoundHalfEven(info.Resolution * h / 25.4L);
        break;
    default:
        // Pixel sizes round half to even: 1023.5 and 1024.5 both give 1024.
        Width = RoundHalfEven(w);
        Height = RoundHalfEven(h);
        break;
    }
}

constexpr QRgb kWhite = 0xffffffff;

ResampleFilter filterOf(qint32 index)
{
    switch (index) {
    case rfNearest: return ResampleFilter::Nearest;
    case rfBicubic: return ResampleFilter::Bicubic;
    default: return ResampleFilter::Bilinear; // bilinear, and any index without a meaning
    }
}

QImage centredCanvas(const QImage &image, qint32 width, qint32 height, QRgb background)
{
    return ResizeCanvas(image, width, height, HorizontalAlign::Center, VerticalAlign::Center, 255, background);
}

// A square source or a square box never counts as differing. For example, 1920 x 1080 against 600
// x 800 does.
bool differentOrientations(qint32 Ow, qint32 Oh, qint32 W, qint32 H)
{
    return (Ow > Oh && W < H) || (Ow < Oh && W > H);
}

// The work image's new pixels, or a failure when there was no memory for them; the old pixels
// stay then.
IOResult replaced(WorkImage &image, QImage pixels)
{
    // A null result from the resampler or from ResizeCanvas is taken as a lack of memory, and the
    // bitmap is not touched.
    if (pixels.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory to resize the picture"));
    image.Bitmap = std::move(pixels);
    return IOResult::success();
}

} // namespace

TQxResizeManager::TQxResizeManager() = default;

TQxResizeManager::~TQxResizeManager()
{
    clearPresets();
}

// Both lists are emptied before the records they point into are freed.
void TQxResizeManager::clearPresets()
{
    FPercentPresets.clear();
    FSizePersets.clear();
    owned_.clear();
}

void TQxResizeManager::GetResizeSize(qint32 Ow, qint32 Oh, const TResizeInfo *Info, qint32 &Width,
                                     qint32 &Height) const
{
    if (!Info || !Info->hasRequest()) {
        Width = Ow;
        Height = Oh;
        return;
    }
    // The product is taken in 64 bits so a large source cannot overflow: 50% of 1023 is 511.5,
    // which rounds to 512.
    if (const TByPercentInfo *percent = Info->byPercent()) {
        // An integer product, divided in floating point.
        Width = RoundHalfEven(static_cast<long double>(qint64(percent->Percent) * Ow) / 100);
        Height = RoundHalfEven(static_cast<long double>(qint64(percent->Percent) * Oh) / 100);
        return;
    }
    const TBySizeInfo &size = *Info->bySize();
    boxOf(size, Width, Height);
    // Only the box turns; the source stays as it is.
    if (size.Switch && differentOrientations(Ow, Oh, Width, Height))
        std::swap(Width, Height);
    // Only rule 0 is fitted here. Stretch, pad and crop return the box itself.
    if (size.Rule == rrFit)
        ScaleToFit(Ow, Oh, Width, Height, Width, Height);
    // The test uses the fitted size for rule 0 and the box otherwise. With OnlyShrink, an 800 x
    // 600 source fitted into 1024 x 768 comes out larger, so the source size is kept.
    if ((size.Mode == rmOnlyEnlarge && (Width < Ow || Height < Oh)) ||
        (size.Mode == rmOnlyShrink && (Width > Ow || Height > Oh))) {
        Width = Ow;
        Height = Oh;
    }
}

void TQxResizeManager::GetResampleSize(qint32 Ow, qint32 Oh, const TResizeInfo *Info, qint32 &Width,
                                       qint32 &Height) const
{
    GetResizeSize(Ow, Oh, Info, Width, Height);
    const TBySizeInfo *size = Info ? Info->bySize() : nullptr;
    if (!size)
        return;
    // For pad and crop, the box from GetResizeSize is turned into the picture's own scaled size;
    // Fit and Stretch keep GetResizeSize's answer.
    if (size->Rule == rrFitAndPad)
        ScaleToFit(Ow, Oh, Width, Height, Width, Height);
    else if (size->Rule == rrFillAndCrop)
        FitCrop(Ow, Oh, Width, Height, Width, Height);
}

void TQxResizeManager::FitCrop(qint32 Ow, qint32 Oh, qint32 Iw, qint32 Ih, qint32 &W, qint32 &H) const
{
    ScaleToCover(Ow, Oh, Iw, Ih, W, H);
}

void TQxResizeManager::GetTargertSize(const TResizeInfo *PRs, const TBorderInfo *Pb, const IOParams &Params,
                                      qint32 &Tw, qint32 &Th) const
{
    // With no request, or a null PRs, the original size is used.
    qint32 w = Params.OriginalWidth;
    qint32 h = Params.OriginalHeight;
    if (PRs)
        GetResizeSize(Params.OriginalWidth, Params.OriginalHeight, PRs, w, h);
    // The border counts as pixels here whatever its method: this is only the size guard's estimate.
    if (Pb && Pb->ApplyBorder) {
        w += Pb->Left + Pb->Right;
        h += Pb->Top + Pb->Bottom;
    }
    Tw = w;
    Th = h;
}

IOResult TQxResizeManager::ResampleImage(const TResizeInfo *Info, WorkImage &Ievt,
                                         const std::function<void()> &breathe) const
{
    // Nothing to do. ReducedOnLoad is then left as it was.
    if (!Info || !Info->hasRequest() || Ievt.Bitmap.isNull())
        return IOResult::success();
    // A picture decoded at a reduced scale stands for its full size: every size is computed from
    // that, and the reduced bitmap only gives the resampler fewer pixels to read.
    const bool reduced = Ievt.Params.ReducedOnLoad;
    // Cleared before any later return, so every following step treats the bitmap as full size.
    Ievt.Params.ReducedOnLoad = false;
    const qint32 Ow = reduced ? Ievt.Params.OriginalWidth : Ievt.Bitmap.width();
    const qint32 Oh = reduced ? Ievt.Params.OriginalHeight : Ievt.Bitmap.height();
    qint32 W = 0, H = 0;
    GetResampleSize(Ow, Oh, Info, W, H);
    // A per cent of 0 (or a tiny one of a small picture) still leaves a picture to save.
    W = qMax(1, W);
    H = qMax(1, H);
    // A bitmap already at the target is kept. With a reduced load the comparison is with the
    // reduced bitmap.
    if (W == Ievt.Bitmap.width() && H == Ievt.Bitmap.height())
        return IOResult::success();
    // Checked before the resampler allocates anything.
    if (const IOResult budget = CheckPixelBudget(W, H); !budget.ok())
        return IOResult::failed(QStringLiteral("Cannot resize: ") + budget.message);
    // A per cent has no rule, so scaling is the whole job.
    if (const TByPercentInfo *percent = Info->byPercent())
        return replaced(Ievt, ResampleImageTo(Ievt.Bitmap, W, H, filterOf(percent->Filter), breathe));
    const TBySizeInfo &size = *Info->bySize();
    if (const IOResult resampled = replaced(Ievt, ResampleImageTo(Ievt.Bitmap, W, H, filterOf(size.Filter), breathe));
        !resampled.ok())
        return resampled;
    if (size.Rule == rrFillAndCrop) {
        // The box is computed again from the source size. For example, 1920 x 1080 covering 1024 x
        // 768 is scaled to about 1365 x 768 and cut to 1024 wide.
        qint32 boxW = 0, boxH = 0;
        GetResizeSize(Ow, Oh, Info, boxW, boxH);
        // A covering side that came out one pixel short gets a row or column of white.
        return replaced(Ievt, centredCanvas(Ievt.Bitmap, boxW, boxH, kWhite));
    }
    return IOResult::success();
}

IOResult TQxResizeManager::ResizeImage(const TResizeInfo *Info, const TBorderInfo *BorderInfo, WorkImage &Ievt) const
{
    const TBySizeInfo *size = Info ? Info->bySize() : nullptr;
    // Only pad and crop ever change the canvas here.
    if (!size || Ievt.Bitmap.isNull() || (size->Rule != rrFitAndPad && size->Rule != rrFillAndCrop))
        return IOResult::success();
    const qint32 Ow = Ievt.Params.OriginalWidth;
    const qint32 Oh = Ievt.Params.OriginalHeight;
    qint32 W = 0, H = 0;
    GetResizeSize(Ow, Oh, Info, W, H);
    // Crop was already finished in ResampleImage, and a box equal to the source needs no padding.
    if ((W == Ow && H == Oh) || size->Rule != rrFitAndPad)
        return IOResult::success();
    if (BorderInfo && BorderInfo->ApplyBorder) {
        // Method 1 reads border sides as per cents of the resampled size. With RW = 800, fx is 8,
        // so a Left of 5 adds 40 pixels.
        if (BorderInfo->BorderMethod == 1) {
            qint32 RW = 0, RH = 0;
            GetResampleSize(Ow, Oh, Info, RW, RH);
            const float fx = float(RW) / 100;
            const float fy = float(RH) / 100;
            W += RoundHalfEven(static_cast<long double>(BorderInfo->Left) * fx) +
                 RoundHalfEven(static_cast<long double>(BorderInfo->Right) * fx);
            H += RoundHalfEven(static_cast<long double>(BorderInfo->Top) * fy) +
                 RoundHalfEven(static_cast<long double>(BorderInfo->Bottom) * fy);
        } else {
            // Any other method adds the sides as pixels.
            W += BorderInfo->Left + BorderInfo->Right;
            H += BorderInfo->Top + BorderInfo->Bottom;
        }
    }
    // The budget covers the border as well.
    if (const IOResult budget = CheckPixelBudget(W, H); !budget.ok())
        return IOResult::failed(QStringLiteral("Cannot resize: ") + budget.message);
    // The preset's 0x00BBGGRR background is converted to a QRgb for the new area.
    return replaced(Ievt, centredCanvas(Ievt.Bitmap, W, H, RecordColorToRgb(size->Background)));
}

TQxResizeManager *ResizeManagerInstance()
{
    return g_instance;
}

void SetResizeManagerInstance(TQxResizeManager *manager)
{
    g_instance = manager;
}
