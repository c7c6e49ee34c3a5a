#pragma once

// The layout of a profile file, described once for the reader and the writer. Each record is an
// element named after it (without its "T"); its numbers, Booleans and choices are attributes named
// after its fields, and its texts, lists and sub-records are child elements in the order given
// here. A sub-record that is absent in memory is absent in the file.
//
// `describe` walks a record with a visitor `f`, the reader (which fills a record) or the writer
// (which writes a const one):
//   f.field(name, value)           an attribute: qint32, quint8, bool, float, a quint32 colour or
//                                  an enumeration listed in kLastChoice
//   f.text(name, text)             a child element holding a text
//   f.lines(name, list)            a child element holding one <Line> per text
//   f.lineLists(name, lists)       a child element holding one <Lines> per list of texts
//   f.record(r)                    a required sub-record
//   f.optional(pointer)            a sub-record behind a raw or shared pointer, absent when none
//   f.alternative(variant)         the sub-record a variant holds; std::monostate: none
//   f.optionalAlternative(pointer) the same behind a shared pointer, absent when none
// Attributes come first in every record, as XML writers need them before any child.

#include "imaging/resize/ResizeInfo.h"
#include "records/ConvertRecords.h"
#include "records/ProcessingRecords.h"
#include "records/WatermarkRecords.h"

#include <concepts>
#include <string_view>
#include <type_traits>

namespace ProfileSchema {

inline constexpr char kRootElement[] = "VelmozProfile";
inline constexpr char kVersionAttribute[] = "version";
// Raise when the layout below changes in a way an older reader would misread.
inline constexpr qint32 kFileVersion = 1;

// The highest value of each enumeration a file may hold.
template <class E>
inline constexpr unsigned kLastChoice = 0;
template <>
inline constexpr unsigned kLastChoice<TImageFormat> = ifIco;
template <>
inline constexpr unsigned kLastChoice<TAlignMode> = amButtomRight;
template <>
inline constexpr unsigned kLastChoice<TWrapMode> = wmTile;
template <>
inline constexpr unsigned kLastChoice<TStringAlign> = saRight;
template <>
inline constexpr unsigned kLastChoice<TCropOrientation> = coVertical;
template <class E>
concept Choice = std::is_enum_v<E> && (kLastChoice<E> > 0);

// The element of each record; empty for a type that is no record of the file.
template <class T>
inline constexpr std::string_view kElement{};
template <>
inline constexpr std::string_view kElement<TJpgProfileInfo> = "JpgProfileInfo";
template <>
inline constexpr std::string_view kElement<TBmpProfileInfo> = "BmpProfileInfo";
template <>
inline constexpr std::string_view kElement<TPngProfileInfo> = "PngProfileInfo";
template <>
inline constexpr std::string_view kElement<TPdfProfileInfo> = "PdfProfileInfo";
template <>
inline constexpr std::string_view kElement<TTgaProfileInfo> = "TgaProfileInfo";
template <>
inline constexpr std::string_view kElement<TTiffProfileInfo> = "TiffProfileInfo";
template <>
inline constexpr std::string_view kElement<TGifProfileInfo> = "GifProfileInfo";
template <>
inline constexpr std::string_view kElement<TPsdProfileInfo> = "PsdProfileInfo";
template <>
inline constexpr std::string_view kElement<TResizeInfo> = "ResizeInfo";
template <>
inline constexpr std::string_view kElement<TBySizeInfo> = "BySizeInfo";
template <>
inline constexpr std::string_view kElement<TByPercentInfo> = "ByPercentInfo";
template <>
inline constexpr std::string_view kElement<TRenameInfo> = "RenameInfo";
template <>
inline constexpr std::string_view kElement<TBorderInfo> = "BorderInfo";
template <>
inline constexpr std::string_view kElement<TCropInfo> = "CropInfo";
template <>
inline constexpr std::string_view kElement<TCropAutoInfo> = "CropAutoInfo";
template <>
inline constexpr std::string_view kElement<TCropManualInfo> = "CropManualInfo";
template <>
inline constexpr std::string_view kElement<TCorrectionInfo> = "CorrectionInfo";
template <>
inline constexpr std::string_view kElement<TWatermarkInfo> = "WatermarkInfo";
template <>
inline constexpr std::string_view kElement<TTextWatermarkInfo> = "TextWatermarkInfo";
template <>
inline constexpr std::string_view kElement<TImageWatermarkInfo> = "ImageWatermarkInfo";
template <>
inline constexpr std::string_view kElement<TTextInfo> = "TextInfo";
template <>
inline constexpr std::string_view kElement<TAlignInfo> = "AlignInfo";
template <>
inline constexpr std::string_view kElement<TShadowInfo> = "ShadowInfo";

// R is the record T, const for the writer.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

template <class F, RecordOf<TJpgProfileInfo> R>
void describe(F &f, R &r)
{
    f.field("Quality", r.Quality);
}

template <class F, RecordOf<TBmpProfileInfo> R>
void describe(F &, R &)
{
}

template <class F, RecordOf<TPngProfileInfo> R>
void describe(F &f, R &r)
{
    f.field("Interlaced", r.Interlaced);
}

template <class F, RecordOf<TPdfProfileInfo> R>
void describe(F &f, R &r)
{
    f.field("PageSizeIdx", r.PageSizeIdx);
    f.field("InOneDoc", r.InOneDoc);
}

template <class F, RecordOf<TTgaProfileInfo> R>
void describe(F &f, R &r)
{
    f.field("CompressionIdx", r.CompressionIdx);
}

template <class F, RecordOf<TTiffProfileInfo> R>
void describe(F &f, R &r)
{
    f.field("CompressionIdx", r.CompressionIdx);
    f.field("InOneDoc", r.InOneDoc);
}

template <class F, RecordOf<TGifProfileInfo> R>
void describe(F &f, R &r)
{
    f.field("FrameDelay", r.FrameDelay);
    f.field("Animated", r.Animated);
    f.field("Interlaced", r.Interlaced);
}

template <class F, RecordOf<TPsdProfileInfo> R>
void describe(F &, R &)
{
}

template <class F, RecordOf<TBySizeInfo> R>
void describe(F &f, R &r)
{
    f.field("Width", r.Width);
    f.field("Height", r.Height);
    f.field("Unit", r.Unit);
    f.field("Resolution", r.Resolution);
    f.field("Rule", r.Rule);
    f.field("Switch", r.Switch);
    f.field("Mode", r.Mode);
    f.field("Filter", r.Filter);
    f.field("Background", r.Background);
}

template <class F, RecordOf<TByPercentInfo> R>
void describe(F &f, R &r)
{
    f.field("Percent", r.Percent);
    f.field("Filter", r.Filter);
}

template <class F, RecordOf<TResizeInfo> R>
void describe(F &f, R &r)
{
    f.field("Width", r.Width);
    f.field("Height", r.Height);
    f.alternative(r.PInfo);
}

template <class F, RecordOf<TRenameInfo> R>
void describe(F &f, R &r)
{
    f.field("PreNameIdx", r.PreNameIdx);
    f.field("sufNameIdx", r.sufNameIdx);
    f.text("EdtName", r.EdtName);
}

template <class F, RecordOf<TBorderInfo> R>
void describe(F &f, R &r)
{
    f.field("Left", r.Left);
    f.field("Right", r.Right);
    f.field("Top", r.Top);
    f.field("Bottom", r.Bottom);
    f.field("Color", r.Color);
    f.field("BorderMethod", r.BorderMethod);
    f.field("ApplyBorder", r.ApplyBorder);
    f.field("Mode", r.Mode);
}

template <class F, RecordOf<TCropAutoInfo> R>
void describe(F &f, R &r)
{
    f.field("RatioIdx", r.RatioIdx);
    f.field("ScaleWidth", r.ScaleWidth);
    f.field("ScaleHeight", r.ScaleHeight);
    f.field("Orientation", r.Orientation);
}

template <class F, RecordOf<TCropManualInfo> R>
void describe(F &f, R &r)
{
    f.field("Top", r.Top);
    f.field("Left", r.Left);
    f.field("Width", r.Width);
    f.field("Height", r.Height);
}

template <class F, RecordOf<TCropInfo> R>
void describe(F &f, R &r)
{
    f.optional(r.PCropAuto);
    f.optional(r.PCropManual);
}

template <class F, RecordOf<TCorrectionInfo> R>
void describe(F &f, R &r)
{
    f.field("Brightness", r.Brightness);
    f.field("Contrast", r.Contrast);
    f.field("Saturation", r.Saturation);
    f.field("Blur", r.Blur);
    f.field("Sharpen", r.Sharpen);
    f.field("Grayscale", r.Grayscale);
    f.field("IsPre", r.IsPre);
}

template <class F, RecordOf<TAlignInfo> R>
void describe(F &f, R &r)
{
    f.field("ModeIdx", r.ModeIdx);
    f.field("OffsetX", r.OffsetX);
    f.field("OffsetY", r.OffsetY);
}

template <class F, RecordOf<TShadowInfo> R>
void describe(F &f, R &r)
{
    f.field("Angle", r.Angle);
    f.field("Distance", r.Distance);
    f.field("Opacity", r.Opacity);
    f.field("Blur", r.Blur);
    f.field("Color", r.Color);
}

template <class F, RecordOf<TTextInfo> R>
void describe(F &f, R &r)
{
    f.field("EdgeEnable", r.EdgeEnable);
    f.field("EdgeThickness", r.EdgeThickness);
    f.field("EdgeColor", r.EdgeColor);
    f.field("FontColor", r.FontColor);
    f.field("FontStyle", r.FontStyle);
    f.field("FontAlign", r.FontAlign);
    f.field("Count", r.Count);
    f.field("IsPre", r.IsPre);
    f.lines("Text", r.Text);
    f.text("FontName", r.FontName);
    f.lineLists("WarterMarkList", r.WarterMarkList);
}

template <class F, RecordOf<TTextWatermarkInfo> R>
void describe(F &f, R &r)
{
    f.field("Mode", r.Mode);
    f.field("Scale", r.Scale);
    f.field("Rotate", r.Rotate);
    f.field("Gap", r.Gap);
    f.field("Opacity", r.Opacity);
    f.record(r.TextInfo);
    f.optional(r.Shadow);
    f.record(r.Align);
}

template <class F, RecordOf<TImageWatermarkInfo> R>
void describe(F &f, R &r)
{
    f.field("Mode", r.Mode);
    f.field("Scale", r.Scale);
    f.field("rotate", r.rotate);
    f.field("Gap", r.Gap);
    f.field("Opacity", r.Opacity);
    f.text("ImageFileName", r.ImageFileName);
    f.optional(r.Shadow);
    f.record(r.Align);
}

template <class F, RecordOf<TWatermarkInfo> R>
void describe(F &f, R &r)
{
    f.optional(r.TwmInfo);
    f.optional(r.IwmInfo);
}

template <class F, RecordOf<TProfile> R>
void describe(F &f, R &r)
{
    f.field("Format", r.Format);
    f.text("Name", r.Name);
    f.text("Category", r.Category);
    f.text("Description", r.Description);
    f.optionalAlternative(r.FormatPointer);
    f.optional(r.SizePointer);
    f.optional(r.WatermarkPointer);
    f.optional(r.CorrectionPointer);
    f.optional(r.RenamePointer);
    f.optional(r.BorderPointer);
    f.optional(r.CropPointer);
}

} // namespace ProfileSchema
