/*
 * Runs the conversion steps on one WorkImage held in image_, in a fixed order chosen by the bits
 * of Flags: resample, correction, border, resize, rotate, watermark, crop and output preparation.
 * FBlankScale carries, per axis, the share of the target size left blank around the picture.
 * ResampleStep or BorderStep set it from the resize manager's target size, and RotateStep swaps
 * its axes on quarter turns. A null bitmap after the steps is reported as running out of memory.
 */
#include "imaging/pipeline/ImagePipeline.h"

#include "imaging/io/OutputPreparation.h"
#include "imaging/io/metadata/Exif.h"
#include "imaging/pipeline/TQxBorderManager.h"
#include "imaging/proc/Blur.h"
#include "imaging/proc/ColorAdjust.h"
#include "imaging/proc/Crop.h"
#include "imaging/proc/Resample.h"
#include "imaging/proc/Rotate.h"
#include "imaging/proc/Sharpen.h"
#include "imaging/resize/ScaleToFit.h"
#include "imaging/resize/TQxResizeManager.h"

#include <cmath>
#include <utility>

namespace {

// Blur without IsPre works at this width, so its strength is the same on every picture size.
constexpr int kBlurReferenceWidth = 600;

// Share of the whole that is blank. For example, whole 800 and picture 600 give 0.25. Callers only
// pass a nonzero whole.
float blankShare(qint32 whole, qint32 picture)
{
    return float(static_cast<long double>(whole - picture) / whole);
}

QImage blurAtReferenceWidth(const QImage &image, int radius)
{
    // Keeps the aspect ratio with a height of at least 1. For example, 1200 x 900 is blurred at
    // 600 x 450 and then scaled back to 1200 x 900.
    const int height = qMax(1, int(std::lround(double(image.height()) * kBlurReferenceWidth / image.width())));
    const QImage small = ResampleImageTo(image, kBlurReferenceWidth, height, ResampleFilter::Nearest);
    return ResampleImageTo(GaussianBlur(small, radius), image.width(), image.height(), ResampleFilter::Nearest);
}

} // namespace

IOResult ImagePipeline::ProcessImage(quint8 Flags, qint32 Index, TConvertInfo Info)
{
    if (Flags & psResample)
        if (IOResult resampled = ResampleStep(Info); !resampled.ok())
            return resampled;
    if (Flags & psCorrection)
        ProcCorrection(Info.PCorrect, &image_);
    if (Flags & psBorder)
        BorderStep(Info);
    if (Flags & psResize)
        if (IOResult resized = ResizeStep(Info); !resized.ok())
            return resized;
    // An index outside the source list rotates by the angle given for an empty file name.
    if (Flags & psRotate)
        RotateStep(Index >= 0 && Index < Info.SrcFiles.size() ? Info.SrcFiles[Index] : QString(), Info.PRotate);
    if ((Flags & psWatermark) && WatermarkStep)
        WatermarkStep(Index, Info);
    if (Flags & psCrop)
        CropStep(Info.PCrop);
    if (Flags & psOutputFormat)
        PrepareOutputFormat(image_, Info);
    // The pixel operations give no picture only when memory runs out.
    if (image_.Bitmap.isNull())
        return IOResult::failed(QStringLiteral("Not enough memory to process the picture"));
    return IOResult::success();
}

IOResult ImagePipeline::ResampleStep(const TConvertInfo &Info)
{
    // Resets both shares to the default, so an axis with no target size keeps no earlier value.
    FBlankScale = TBlankScale{};
    const TQxResizeManager *manager = ResizeManagerInstance();
    if (!manager)
        return IOResult::success();
    if (IOResult resampled = manager->ResampleImage(Info.PSizeInfo, image_, Breathe); !resampled.ok())
        return resampled;
    const qint32 cw = image_.Bitmap.width();
    const qint32 ch = image_.Bitmap.height();
    qint32 W = 0, H = 0;
    manager->GetResizeSize(image_.Params.OriginalWidth, image_.Params.OriginalHeight, Info.PSizeInfo, W, H);
    // A zero target on an axis leaves that axis's share at the default.
    if (W != 0)
        FBlankScale.x = blankShare(W, cw);
    if (H != 0)
        FBlankScale.y = blankShare(H, ch);
    return IOResult::success();
}

void ImagePipeline::ProcCorrection(const TCorrectionInfo *Correct, WorkImage *Ievt)
{
    if (!Ievt || !Correct || Ievt->Bitmap.isNull())
        return;
    // Each adjustment works on a copy, and the result replaces the work image only at the end.
    QImage bitmap = Ievt->Bitmap;
    if (Correct->Grayscale)
        bitmap = ConvertToGray(bitmap);
    if (Correct->Brightness != 0 || Correct->Contrast != 0 || Correct->Saturation != 0)
        bitmap = AdjustBrightnessContrastSaturation(bitmap, Correct->Brightness, Correct->Contrast, Correct->Saturation);
    if (Correct->Blur != 0)
        bitmap = Correct->IsPre ? GaussianBlur(bitmap, Correct->Blur) : blurAtReferenceWidth(bitmap, Correct->Blur);
    if (Correct->Sharpen != 0)
        bitmap = SharpenImage(bitmap, Correct->Sharpen, 4);
    Ievt->Bitmap = bitmap;
}

void ImagePipeline::BorderStep(const TConvertInfo &Info)
{
    // The border step recomputes the shares itself, replacing any set by ResampleStep.
    FBlankScale = TBlankScale{};
    const qint32 w0 = image_.Bitmap.width();
    const qint32 h0 = image_.Bitmap.height();
    if (const TQxBorderManager *borders = BorderManagerInstance())
        borders->AddBorder(Info.PBorder, image_);
    const qint32 gx = image_.Bitmap.width() - w0;
    const qint32 gy = image_.Bitmap.height() - h0;
    const TQxResizeManager *manager = ResizeManagerInstance();
    if (!manager)
        return;
    qint32 W = 0, H = 0;
    manager->GetResizeSize(image_.Params.OriginalWidth, image_.Params.OriginalHeight, Info.PSizeInfo, W, H);
    // The border's growth is added to both the target and the picture. For example, a target of
    // 800, a picture of 600 and a growth of 40 give (840 - 640) / 840, about 0.238.
    W += gx;
    H += gy;
    if (W != 0)
        FBlankScale.x = blankShare(W, w0 + gx);
    if (H != 0)
        FBlankScale.y = blankShare(H, h0 + gy);
}

IOResult ImagePipeline::ResizeStep(const TConvertInfo &Info)
{
    const TQxResizeManager *manager = ResizeManagerInstance();
    return manager ? manager->ResizeImage(Info.PSizeInfo, Info.PBorder, image_) : IOResult::success();
}

void ImagePipeline::RotateStep(const QString &FileName, const TRotateInfoList *PRotate)
{
    // No rotation list means angle 0, so nothing turns and the shares stay as they are.
    const float angle = PRotate ? PRotate->AngleFor(FileName) : 0.0f;
    // Any turn that is not a half turn lays the picture's margins the other way round.
    if (std::isfinite(angle) && RoundHalfEven(angle) % 180 != 0)
        std::swap(FBlankScale.x, FBlankScale.y);
    if (angle != 0 && !image_.Bitmap.isNull())
        image_.Bitmap = RotateImage(image_.Bitmap, angle, BackgroundColor);
}

void ImagePipeline::CropStep(const TCropInfo *PCrop)
{
    if (!PCrop || image_.Bitmap.isNull())
        return;
    const qint32 w = image_.Bitmap.width();
    const qint32 h = image_.Bitmap.height();
    if (const TCropAutoInfo *automatic = PCrop->PCropAuto) {
        qint32 sw = automatic->ScaleWidth;
        qint32 sh = automatic->ScaleHeight;
        // The target ratio is turned so its long side follows the requested orientation. With
        // neither orientation requested, it follows the picture's own landscape or portrait shape.
        // A square picture keeps the ratio as given.
        const bool turn = automatic->Orientation == coHorizontal ? sw < sh
                          : automatic->Orientation == coVertical ? sw > sh
                                                                 : (w > h && sw < sh) || (w < h && sw > sh);
        if (turn)
            std::swap(sw, sh);
        qint32 cw = w, ch = h;
        ScaleToFit(sw, sh, w, h, cw, ch);
        // The cut is centred. Right and bottom are passed as inclusive corners, hence the - 1.
        const qint32 x = (w - cw) / 2;
        const qint32 y = (h - ch) / 2;
        image_.Bitmap = CropImage(image_.Bitmap, x, y, x + cw - 1, y + ch - 1);
        return;
    }
    if (const TCropManualInfo *manual = PCrop->PCropManual) {
        const auto percentOf = [](qint32 side, qint32 percent) {
            // The product is formed in 64 bits before dividing, and halves round to even. For
            // example, a side of 1005 at 10 percent gives 100.5, which becomes 100.
            return RoundHalfEven(static_cast<long double>(qint64(side) * percent) / 100);
        };
        const qint32 x = percentOf(w, manual->Left);
        const qint32 y = percentOf(h, manual->Top);
        const qint32 cw = percentOf(w, manual->Width);
        const qint32 ch = percentOf(h, manual->Height);
        image_.Bitmap = CropImage(image_.Bitmap, x, y, x + cw - 1, y + ch - 1);
    }
}

void PrepareOutputFormat(WorkImage &image, const TConvertInfo &Info)
{
    const TFormatInfo *record = Info.FormatRecord();
    // A format with no record leaves the image untouched.
    if (!record)
        return;
    const TBySizeInfo *size = Info.PSizeInfo ? Info.PSizeInfo->bySize() : nullptr;
    // A resolution is applied only when it is positive.
    if (size && size->Resolution > 0) {
        image.Params.DpiX = image.Params.DpiY = size->Resolution;
        // The EXIF kept with the picture must say the same: readers that prefer it would
        // otherwise show the source's resolution.
        image.Params.Exif = ExifWithResolution(image.Params.Exif, size->Resolution, size->Resolution);
    }
    PrepareFormatParameters(image, record);
}
