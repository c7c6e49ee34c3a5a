/*
 * Compares two profiles field by field and collects one dotted path for each field that differs. A
 * single Comparison object is passed through one free compare function per record type. Each
 * function calls same for plain fields and records for records held by pointer. records adds the
 * field name to a path prefix while the nested compare runs and removes it afterwards, so a nested
 * difference reads as, say, "CropPointer.Top". Variant records are compared by index first, and
 * their contents only when the indices agree.
 */
#include "ProfileDifference.h"

#include "imaging/resize/ResizeInfo.h"
#include "records/ProcessingRecords.h"
#include "records/WatermarkRecords.h"

#include <cstring>
#include <variant>

namespace {

// Gathers differences while the compare functions walk a profile; prefix_ holds the names of the
// records entered so far, so each reported field carries its full path.
class Comparison {
public:
    // One entry per differing field, in the order the compare functions visit them; empty when
    // every compared field agrees.
    QStringList differences;

    // Reports only the path, without the values, because T may be a list or enum with no text
    // form.
    template <class T>
    void same(const char *field, const T &expected, const T &actual)
    {
        // Written with == alone, so a type that only defines operator== still works.
        if (!(expected == actual))
            differences << path(field);
    }

    // A plain float call picks this non-template overload over the template. Comparing bits makes
    // a NaN equal to a NaN with the same bits, while -0.0f and 0.0f differ because only their sign
    // bits disagree; == would give the opposite answer in both cases.
    void same(const char *field, float expected, float actual)
    {
        if (std::memcmp(&expected, &actual, sizeof expected) != 0)
            differences << path(field) + QStringLiteral(" (%1 against %2)").arg(expected).arg(actual);
    }

    // Two pointers to records: both none, or both records the same by `compare`.
    template <class P, class Compare>
    void records(const char *field, const P &expected, const P &actual, Compare compare)
    {
        // True exactly when one side is null; "missing" means expected has the record and actual
        // lacks it.
        if (!expected != !actual) {
            differences << path(field) + (expected ? QStringLiteral(" missing") : QStringLiteral(" unexpected"));
            return;
        }
        // Both null counts as the same, with nothing to descend into.
        if (!expected)
            return;
        // Pushed before the nested compare and popped after it, so only that compare's paths carry
        // this field name.
        prefix_.append(field);
        // The compare function receives the Comparison so it can call records again, which builds
        // paths such as "WatermarkPointer.TwmInfo.Shadow.Blur".
        compare(*this, *expected, *actual);
        prefix_.removeLast();
    }

private:
    // With an empty prefix the result is the field alone, for example "Name".
    QString path(const char *field) const
    {
        return (QStringList(prefix_) << QLatin1String(field)).join(u'.');
    }

    QStringList prefix_;
};

// Differing alternatives report only "FormatPointer.index"; alternatives without a branch below
// are judged by their index alone.
void compareFormat(Comparison &c, const TProfileFormatInfo &e, const TProfileFormatInfo &a)
{
    c.same("index", e.index(), a.index());
    if (e.index() != a.index())
        return;
    // std::get on the actual side cannot throw here, because the index check above makes both
    // sides hold the same alternative.
    if (const auto *x = std::get_if<TJpgProfileInfo>(&e)) {
        c.same("Quality", x->Quality, std::get<TJpgProfileInfo>(a).Quality);
    } else if (const auto *x = std::get_if<TPngProfileInfo>(&e)) {
        c.same("Interlaced", x->Interlaced, std::get<TPngProfileInfo>(a).Interlaced);
    } else if (const auto *x = std::get_if<TPdfProfileInfo>(&e)) {
        const auto &y = std::get<TPdfProfileInfo>(a);
        c.same("PageSizeIdx", x->PageSizeIdx, y.PageSizeIdx);
        c.same("InOneDoc", x->InOneDoc, y.InOneDoc);
    } else if (const auto *x = std::get_if<TTgaProfileInfo>(&e)) {
        c.same("CompressionIdx", x->CompressionIdx, std::get<TTgaProfileInfo>(a).CompressionIdx);
    } else if (const auto *x = std::get_if<TTiffProfileInfo>(&e)) {
        const auto &y = std::get<TTiffProfileInfo>(a);
        c.same("CompressionIdx", x->CompressionIdx, y.CompressionIdx);
        c.same("InOneDoc", x->InOneDoc, y.InOneDoc);
    } else if (const auto *x = std::get_if<TGifProfileInfo>(&e)) {
        const auto &y = std::get<TGifProfileInfo>(a);
        c.same("FrameDelay", x->FrameDelay, y.FrameDelay);
        c.same("Animated", x->Animated, y.Animated);
        c.same("Interlaced", x->Interlaced, y.Interlaced);
    }
}

// The resize record's own Width and Height are compared first, then whichever alternative PInfo
// holds.
void compareResize(Comparison &c, const TResizeInfo &e, const TResizeInfo &a)
{
    c.same("Width", e.Width, a.Width);
    c.same("Height", e.Height, a.Height);
    c.same("PInfo.index", e.PInfo.index(), a.PInfo.index());
    if (e.PInfo.index() != a.PInfo.index())
        return;
    // Reached only with equal PInfo indices, which is what dereferencing a.bySize() and
    // a.byPercent() below relies on.
    if (const TBySizeInfo *x = e.bySize()) {
        const TBySizeInfo &y = *a.bySize();
        c.same("BySize.Width", x->Width, y.Width);
        c.same("BySize.Height", x->Height, y.Height);
        c.same("BySize.Unit", x->Unit, y.Unit);
        c.same("BySize.Resolution", x->Resolution, y.Resolution);
        c.same("BySize.Rule", x->Rule, y.Rule);
        c.same("BySize.Switch", x->Switch, y.Switch);
        c.same("BySize.Mode", x->Mode, y.Mode);
        c.same("BySize.Filter", x->Filter, y.Filter);
        c.same("BySize.Background", x->Background, y.Background);
    } else if (const TByPercentInfo *x = e.byPercent()) {
        c.same("ByPercent.Percent", x->Percent, a.byPercent()->Percent);
        c.same("ByPercent.Filter", x->Filter, a.byPercent()->Filter);
    }
}

void compareShadow(Comparison &c, const TShadowInfo &e, const TShadowInfo &a)
{
    c.same("Angle", e.Angle, a.Angle);
    c.same("Distance", e.Distance, a.Distance);
    c.same("Opacity", e.Opacity, a.Opacity);
    c.same("Blur", e.Blur, a.Blur);
    c.same("Color", e.Color, a.Color);
}

// Align is a member, not a pointer, so it does not go through records; the field names carry the
// "Align." segment themselves.
void compareAlign(Comparison &c, const TAlignInfo &e, const TAlignInfo &a)
{
    c.same("Align.ModeIdx", e.ModeIdx, a.ModeIdx);
    c.same("Align.OffsetX", e.OffsetX, a.OffsetX);
    c.same("Align.OffsetY", e.OffsetY, a.OffsetY);
}

// Called on the TextInfo member directly, so its paths have no "TextInfo" segment, for example
// "WatermarkPointer.TwmInfo.Text".
void compareText(Comparison &c, const TTextInfo &e, const TTextInfo &a)
{
    c.same("Text", e.Text, a.Text);
    c.same("EdgeEnable", e.EdgeEnable, a.EdgeEnable);
    c.same("EdgeThickness", e.EdgeThickness, a.EdgeThickness);
    c.same("EdgeColor", e.EdgeColor, a.EdgeColor);
    c.same("FontName", e.FontName, a.FontName);
    c.same("FontColor", e.FontColor, a.FontColor);
    c.same("FontStyle", e.FontStyle, a.FontStyle);
    c.same("FontAlign", e.FontAlign, a.FontAlign);
    c.same("Count", e.Count, a.Count);
    c.same("IsPre", e.IsPre, a.IsPre);
    // Lists compare as wholes, so a difference names the list but not which item differs.
    c.same("WarterMarkList", e.WarterMarkList, a.WarterMarkList);
}

void compareTextWatermark(Comparison &c, const TTextWatermarkInfo &e, const TTextWatermarkInfo &a)
{
    compareText(c, e.TextInfo, a.TextInfo);
    // The shadow is optional, so a shadow on one side only is reported as missing or unexpected.
    c.records("Shadow", e.Shadow, a.Shadow, compareShadow);
    compareAlign(c, e.Align, a.Align);
    c.same("Mode", e.Mode, a.Mode);
    c.same("Scale", e.Scale, a.Scale);
    c.same("Rotate", e.Rotate, a.Rotate);
    c.same("Gap", e.Gap, a.Gap);
    c.same("Opacity", e.Opacity, a.Opacity);
}

void compareImageWatermark(Comparison &c, const TImageWatermarkInfo &e, const TImageWatermarkInfo &a)
{
    c.same("ImageFileName", e.ImageFileName, a.ImageFileName);
    c.records("Shadow", e.Shadow, a.Shadow, compareShadow);
    compareAlign(c, e.Align, a.Align);
    c.same("Mode", e.Mode, a.Mode);
    c.same("Scale", e.Scale, a.Scale);
    // This record spells its field "rotate", and the reported path keeps that spelling.
    c.same("rotate", e.rotate, a.rotate);
    c.same("Gap", e.Gap, a.Gap);
    c.same("Opacity", e.Opacity, a.Opacity);
}

// The two marks are checked independently; a watermark part with neither mark gives no
// differences.
void compareWatermark(Comparison &c, const TWatermarkInfo &e, const TWatermarkInfo &a)
{
    c.records("TwmInfo", e.TwmInfo, a.TwmInfo, compareTextWatermark);
    c.records("IwmInfo", e.IwmInfo, a.IwmInfo, compareImageWatermark);
}

void compareCorrection(Comparison &c, const TCorrectionInfo &e, const TCorrectionInfo &a)
{
    c.same("Brightness", e.Brightness, a.Brightness);
    c.same("Contrast", e.Contrast, a.Contrast);
    c.same("Saturation", e.Saturation, a.Saturation);
    c.same("Blur", e.Blur, a.Blur);
    c.same("Sharpen", e.Sharpen, a.Sharpen);
    c.same("Grayscale", e.Grayscale, a.Grayscale);
    c.same("IsPre", e.IsPre, a.IsPre);
}

void compareRename(Comparison &c, const TRenameInfo &e, const TRenameInfo &a)
{
    c.same("PreNameIdx", e.PreNameIdx, a.PreNameIdx);
    c.same("EdtName", e.EdtName, a.EdtName);
    c.same("sufNameIdx", e.sufNameIdx, a.sufNameIdx);
}

void compareBorder(Comparison &c, const TBorderInfo &e, const TBorderInfo &a)
{
    c.same("Left", e.Left, a.Left);
    c.same("Right", e.Right, a.Right);
    c.same("Top", e.Top, a.Top);
    c.same("Bottom", e.Bottom, a.Bottom);
    c.same("Color", e.Color, a.Color);
    c.same("BorderMethod", e.BorderMethod, a.BorderMethod);
    c.same("ApplyBorder", e.ApplyBorder, a.ApplyBorder);
    c.same("Mode", e.Mode, a.Mode);
}

void compareCropAuto(Comparison &c, const TCropAutoInfo &e, const TCropAutoInfo &a)
{
    c.same("RatioIdx", e.RatioIdx, a.RatioIdx);
    c.same("ScaleWidth", e.ScaleWidth, a.ScaleWidth);
    c.same("ScaleHeight", e.ScaleHeight, a.ScaleHeight);
    c.same("Orientation", e.Orientation, a.Orientation);
}

void compareCropManual(Comparison &c, const TCropManualInfo &e, const TCropManualInfo &a)
{
    c.same("Top", e.Top, a.Top);
    c.same("Left", e.Left, a.Left);
    c.same("Width", e.Width, a.Width);
    c.same("Height", e.Height, a.Height);
}

// Either crop may be present without the other, and both may be absent.
void compareCrop(Comparison &c, const TCropInfo &e, const TCropInfo &a)
{
    c.records("PCropAuto", e.PCropAuto, a.PCropAuto, compareCropAuto);
    c.records("PCropManual", e.PCropManual, a.PCropManual, compareCropManual);
}

} // namespace

// Top-level fields have no prefix, so a path starts with the field or part name. A part present on
// one side only yields one entry such as "CropPointer missing", and its fields are not compared.
QStringList ProfileDifferences(const TProfile &expected, const TProfile &actual)
{
    Comparison c;
    c.same("Format", expected.Format, actual.Format);
    c.same("Name", expected.Name, actual.Name);
    c.same("Category", expected.Category, actual.Category);
    c.same("Description", expected.Description, actual.Description);
    c.records("FormatPointer", expected.FormatPointer, actual.FormatPointer, compareFormat);
    c.records("SizePointer", expected.SizePointer, actual.SizePointer, compareResize);
    c.records("WatermarkPointer", expected.WatermarkPointer, actual.WatermarkPointer, compareWatermark);
    c.records("CorrectionPointer", expected.CorrectionPointer, actual.CorrectionPointer, compareCorrection);
    c.records("RenamePointer", expected.RenamePointer, actual.RenamePointer, compareRename);
    c.records("BorderPointer", expected.BorderPointer, actual.BorderPointer, compareBorder);
    c.records("CropPointer", expected.CropPointer, actual.CropPointer, compareCrop);
    return c.differences;
}
