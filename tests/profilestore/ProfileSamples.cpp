/*
 * Builds the sample profiles for the round-trip tests: one with every part, one per format record,
 * each shape of resize, crop and watermark, texts that XML cannot carry, and numbers at their
 * limits. Records keeps, in one shared vector, every record that a part reaches only by raw
 * pointer, such as marks, shadows and crop halves. Each part made through it shares ownership of
 * that vector, so those records live as long as any sample part. named starts each sample from
 * InitProfile, and the helpers fill in its parts.
 */
#include "ProfileSamples.h"

#include "imaging/resize/ResizeInfo.h"
#include "records/ProcessingRecords.h"
#include "records/WatermarkRecords.h"

#include <limits>
#include <memory>

namespace {

// Keeps the records that a sample's parts point at by raw pointer, for as long as any part lives.
class Records {
public:
    // The vector keeps the record alive; the returned raw pointer stays valid for as long as the
    // vector does.
    template <class T>
    T *make(T value)
    {
        auto record = std::make_shared<T>(std::move(value));
        owned_->push_back(record);
        return record.get();
    }

    // The aliasing constructor shares ownership of the whole vector while pointing at the new
    // record. Copying or keeping any one part therefore keeps every record of this Records alive.
    template <class T>
    std::shared_ptr<const T> part(T value)
    {
        return std::shared_ptr<const T>(owned_, make(std::move(value)));
    }

private:
    // Held by shared_ptr so the records outlive the Records object itself, which is a local in
    // FullProfile and SampleProfiles.
    std::shared_ptr<std::vector<std::shared_ptr<void>>> owned_ = std::make_shared<std::vector<std::shared_ptr<void>>>();
};

TProfile named(TImageFormat format, const QString &name)
{
    TProfile profile;
    // InitProfile runs first, so the format and name set below override whatever it sets.
    InitProfile(profile);
    profile.Format = format;
    profile.Name = name;
    return profile;
}

TBySizeInfo bySize()
{
    TBySizeInfo size;
    // Both sizes have fractions; 0.1 has no exact binary form, which tests that the float text
    // reads back bit for bit.
    size.Width = 1024.5f;
    size.Height = 0.1f;
    size.Unit = ruMillimetres;
    size.Resolution = 300;
    size.Rule = rrFillAndCrop;
    size.Switch = true;
    size.Mode = rmOnlyShrink;
    size.Filter = rfBicubic;
    size.Background = 0x00123456;
    return size;
}

TShadowInfo shadow(qint32 angle)
{
    // Only the angle varies, so the text mark's shadow (135) and the image mark's shadow (-90) can
    // be told apart.
    return TShadowInfo{angle, 7, 33, 2.25f, 0x00A0B0C0};
}

TTextWatermarkInfo textWatermark(Records &records, bool withShadow)
{
    TTextWatermarkInfo text;
    // The empty line and the line with blanks at both ends check that empty and padded texts
    // survive.
    text.TextInfo.Text = {QStringLiteral("© Velmoz"), QString(), QStringLiteral("  indented line ")};
    text.TextInfo.EdgeEnable = true;
    text.TextInfo.EdgeThickness = 1.5f;
    text.TextInfo.EdgeColor = 0x80FF0000;
    text.TextInfo.FontName = QStringLiteral("DejaVu Sans");
    text.TextInfo.FontColor = 0xFF00FF00;
    text.TextInfo.FontStyle = fsBold | fsUnderline;
    text.TextInfo.FontAlign = saRight;
    text.TextInfo.Count = 3;
    text.TextInfo.IsPre = false;
    // The empty inner list checks that an empty entry is kept, not dropped.
    text.TextInfo.WarterMarkList = {{QStringLiteral("first")}, {}, {QStringLiteral("a"), QStringLiteral("b")}};
    text.Shadow = withShadow ? records.make(shadow(135)) : nullptr;
    text.Align = TAlignInfo{amButtomRight, -5, 12};
    text.Mode = wmTile;
    text.Scale = 33.3f;
    text.Rotate = -45.5f;
    text.Gap = 15;
    text.Opacity = 70;
    return text;
}

TImageWatermarkInfo imageWatermark(Records &records, bool withShadow)
{
    TImageWatermarkInfo image;
    // The file name holds "&", "<" and ">", which the writer must escape.
    image.ImageFileName = QStringLiteral("/home/user/Pictures/logo & <mark>.png");
    image.Shadow = withShadow ? records.make(shadow(-90)) : nullptr;
    image.Align = TAlignInfo{amCenter, 3, -4};
    image.Mode = wmTile;
    image.Scale = 12.75f;
    image.rotate = 90;
    image.Gap = 2;
    image.Opacity = 55;
    return image;
}

// The parts every format leaves alone; FullProfile adds them to a JPEG profile.
void addEveryPart(TProfile &profile, Records &records)
{
    profile.Category = QStringLiteral("Web & print");
    // The description has leading blanks, CR LF, a tab and a trailing CR, all of which must come
    // back exactly.
    profile.Description = QStringLiteral("  Two lines,\r\nwith a\ttab and a carriage return \r");
    // Made without Records, because the format variant holds no raw pointers.
    profile.FormatPointer = std::make_shared<const TProfileFormatInfo>(TJpgProfileInfo{93});
    profile.SizePointer = records.part(TResizeInfo{bySize(), 640, 480});
    profile.WatermarkPointer = records.part(
        TWatermarkInfo{records.make(textWatermark(records, true)), records.make(imageWatermark(records, false))});
    profile.CorrectionPointer = records.part(TCorrectionInfo{-20, 15, 30, 2, 4, true, true});
    profile.RenamePointer = records.part(TRenameInfo{1, QStringLiteral("holiday <2024> & \"friends\""), 7});
    profile.BorderPointer = records.part(TBorderInfo{1, 2, 3, 4, 0x00112233, 1, true, true});
    profile.CropPointer = records.part(TCropInfo{records.make(TCropAutoInfo{2, 16, 9, coVertical}),
                                                 records.make(TCropManualInfo{10, 20, 30, 40})});
}

} // namespace

TProfile FullProfile()
{
    Records records;
    TProfile profile = named(ifJpg, QStringLiteral("Everything"));
    // records goes out of scope here, but the parts own its vector, so the returned profile's
    // records stay alive.
    addEveryPart(profile, records);
    return profile;
}

std::vector<SampleProfile> SampleProfiles()
{
    Records records;
    std::vector<SampleProfile> samples;
    const auto add = [&](const char *caseName, TProfile profile) { samples.push_back({caseName, std::move(profile)}); };

    add("NoParts", named(ifBmp, QStringLiteral("Bare")));
    add("EveryPart", FullProfile());

    const std::pair<const char *, TProfileFormatInfo> formats[] = {
        {"Bmp", TBmpProfileInfo{}},
        {"Png", TPngProfileInfo{true}},
        {"Pdf", TPdfProfileInfo{5, true}},
        {"Tga", TTgaProfileInfo{1}},
        {"Tiff", TTiffProfileInfo{2, true}},
        {"Gif", TGifProfileInfo{155, true, true}},
        {"Psd", TPsdProfileInfo{}},
    };
    for (const auto &[caseName, format] : formats) {
        // The format is taken from the variant index, so this holds only while the alternatives
        // are in the same order as TImageFormat's values.
        TProfile profile = named(TImageFormat(format.index()), QString::fromLatin1(caseName));
        profile.FormatPointer = std::make_shared<const TProfileFormatInfo>(format);
        add(caseName, profile);
    }
    // The engine's formats have no profile record; a profile may still name them.
    add("PcxWithoutFormatRecord", named(ifPcx, QStringLiteral("Pcx")));

    TProfile percent = named(ifPng, QStringLiteral("Half"));
    // The 0, 0 of the resize record itself are left empty here; ResizeNone sets them instead, to
    // 320 and 200.
    percent.SizePointer = records.part(TResizeInfo{TByPercentInfo{50, rfNearest}, 0, 0});
    add("ResizeByPercent", percent);
    TProfile original = named(ifPng, QStringLiteral("Original size"));
    original.SizePointer = records.part(TResizeInfo{std::monostate{}, 320, 200});
    add("ResizeNone", original);

    TProfile cropAuto = named(ifJpg, QStringLiteral("Crop auto"));
    cropAuto.CropPointer = records.part(TCropInfo{records.make(TCropAutoInfo{1, 3, 2, coHorizontal}), nullptr});
    add("CropAutoOnly", cropAuto);
    TProfile cropManual = named(ifJpg, QStringLiteral("Crop manual"));
    cropManual.CropPointer = records.part(TCropInfo{nullptr, records.make(TCropManualInfo{-1, 0, 101, 50})});
    add("CropManualOnly", cropManual);
    TProfile cropNone = named(ifJpg, QStringLiteral("Crop none"));
    // An empty crop record, with neither half present.
    cropNone.CropPointer = records.part(TCropInfo{});
    add("CropNeither", cropNone);

    TProfile textOnly = named(ifJpg, QStringLiteral("Text mark"));
    textOnly.WatermarkPointer = records.part(TWatermarkInfo{records.make(textWatermark(records, false)), nullptr});
    add("TextWatermarkWithoutShadow", textOnly);
    TProfile imageOnly = named(ifJpg, QStringLiteral("Image mark"));
    imageOnly.WatermarkPointer = records.part(TWatermarkInfo{nullptr, records.make(imageWatermark(records, true))});
    add("ImageWatermarkWithShadow", imageOnly);
    TProfile noMarks = named(ifJpg, QStringLiteral("No marks"));
    // An empty watermark record, with neither mark present.
    noMarks.WatermarkPointer = records.part(TWatermarkInfo{});
    add("WatermarkNeither", noMarks);

    // Texts XML 1.0 has no form for, even as character references, and characters beyond U+FFFF.
    TProfile awkward = named(ifJpg, QStringLiteral("Awkward texts"));
    // Bell and escape are control characters that XML 1.0 cannot carry, even as character
    // references.
    awkward.Category = QStringLiteral("bell\a and escape\x1b");
    // A lone high surrogate and the noncharacters U+FFFE and U+FFFF.
    awkward.Description = QString(QChar(0xD800)) + QStringLiteral(" lone surrogate, ") + QChar(0xFFFE) + QChar(0xFFFF);
    awkward.RenamePointer = records.part(TRenameInfo{0, QString(QChar(0)) + QStringLiteral("nul"), 0});
    TTextWatermarkInfo text = textWatermark(records, false);
    // An emoji stored as a surrogate pair, a vertical tab, and a lone low surrogate.
    text.TextInfo.Text = {QString::fromUtf8("\xF0\x9F\x98\x80 emoji"), QStringLiteral("vertical\vtab"), QString(QChar(0xDFFF))};
    awkward.WatermarkPointer = records.part(TWatermarkInfo{records.make(text), nullptr});
    add("TextsXmlCannotCarry", awkward);

    // Floats at their edges, whole numbers at theirs.
    using Float = std::numeric_limits<float>;
    using Whole = std::numeric_limits<qint32>;
    TProfile extremes = named(ifIco, QStringLiteral("Extremes"));
    TBySizeInfo size = bySize();
    // -0.0 differs from 0.0 only in its sign bit, which the bitwise float compare catches.
    size.Width = -0.0f;
    // The smallest positive subnormal float, which any rounding of its text would lose.
    size.Height = Float::denorm_min();
    size.Resolution = Whole::min();
    size.Unit = 255;
    size.Rule = 0;
    size.Filter = Whole::max();
    size.Background = 0xFFFFFFFF;
    extremes.SizePointer = records.part(TResizeInfo{size, Whole::min(), Whole::max()});
    TTextWatermarkInfo edges = textWatermark(records, true);
    edges.Scale = Float::max();
    edges.Rotate = -Float::infinity();
    // A NaN passes the round trip only because floats are compared by their bits.
    edges.TextInfo.EdgeThickness = Float::quiet_NaN();
    edges.TextInfo.FontStyle = 255;
    // Shadow is a raw pointer into records, so this write changes the stored record itself.
    // 16777216 is 2 to the 24th, where floats stop holding every whole number.
    edges.Shadow->Blur = 16777216.0f;
    edges.Shadow->Color = 0;
    extremes.WatermarkPointer = records.part(TWatermarkInfo{records.make(edges), nullptr});
    add("ExtremeNumbers", extremes);
    return samples;
}
