#include "imaging/resize/ScaleToFit.h"
#include "imaging/watermark/TQxTextLayer.h"
#include "imaging/watermark/TQxTextShadowPRoc.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>
#include <vector>

// The text is drawn in Liberation Sans (what "Arial" resolves to), whose metrics the layout
// checks use: per em, advance of "a" 1139/2048, ascent 1854/2048, cap height 1409/2048,
// ascent + descent + line gap 2355/2048. Points count at 96 dpi, so 24 points are 32 pixels.

namespace {

constexpr double kAdvanceA = 1139.0 / 2048;
constexpr double kAscent = 1854.0 / 2048;
constexpr double kCapHeight = 1409.0 / 2048;
constexpr double kLineSpacing = 2355.0 / 2048;

// Rows of the bitmap that hold ink (alpha at least minAlpha), one band per text line, with the
// ink's horizontal extent.
struct InkBand {
    int top = -1, bottom = -1, left = -1, right = -1;
};

std::vector<InkBand> inkBands(const QImage &bitmap, int minAlpha = 1)
{
    std::vector<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < bitmap.height(); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < bitmap.width(); ++x) {
            if (qAlpha(bitmap.pixel(x, y)) < minAlpha)
                continue;
            if (left < 0)
                left = x;
            right = x;
        }
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({y, y, left, right});
        InkBand &band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inBand = true;
    }
    return bands;
}

// Whether every pixel that is not fully transparent has this colour (alpha aside).
bool allInkIs(const QImage &bitmap, QRgb colour)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(bitmap.pixel(x, y)) != 0 && (qUnpremultiply(bitmap.pixel(x, y)) & 0xFFFFFF) != (colour & 0xFFFFFF))
                return false;
    return true;
}

bool hasPixel(const QImage &bitmap, QRgb colour)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) == colour)
                return true;
    return false;
}

// A layer of the given height showing the lines, with the bitmap limit out of the way.
struct TextLayer : TQxTextLayer {
    TextLayer(float height, const QStringList &lines)
    {
        SetThumbSize(6000, 6000);
        FHeight = height;
        SetText(lines);
    }
};

TTextInfo textInfo(const QStringList &lines)
{
    TTextInfo info;
    info.Text = lines;
    return info;
}

struct FontSizeCase {
    float layerHeight;
    QStringList lines;
    int points;
};

TEST(TextLayerFont, EmSizeFollowsTheLayerHeightPerLine)
{
    const FontSizeCase cases[] = {
        {120, {"Velmoz", "Resizer"}, 60},
        {30, {"Velmoz", "Resizer"}, 24}, // 15 raised to the smallest size
        {1000, {"Velmoz"}, 256},         // lowered to the largest size
        {125, {"Velmoz", ""}, 62},       // 62.5, ties to even; an empty line counts
        {127, {"Velmoz", "Resizer"}, 64},
    };
    for (const FontSizeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.layerHeight << ", " << c.lines.size() << " lines");
        TextLayer layer(c.layerHeight, c.lines);
        EXPECT_EQ(layer.FFont.pointSize(), c.points);
        EXPECT_EQ(layer.FFont.family(), QStringLiteral("Arial"));

        // The glyphs are drawn at that size: a capital's ink, counted where it covers at least
        // half a pixel, is the cap height of the em in whole pixels.
        layer.SetText(QStringList(c.lines.size(), "H"));
        const std::vector<InkBand> bands = inkBands(layer.FBmp, 128);
        ASSERT_FALSE(bands.empty());
        EXPECT_NEAR(bands[0].bottom - bands[0].top + 1, kCapHeight * std::round(c.points * 4.0 / 3), 1.0);
    }
}

TEST(TextLayerFont, SetFontTakesFamilyAndStyleButSizesByTheRule)
{
    TextLayer layer(120, {"Velmoz", "Resizer"});
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setItalic(true);
    layer.SetFont(font);
    EXPECT_EQ(layer.FFont.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(layer.FFont.bold());
    EXPECT_TRUE(layer.FFont.italic());
    EXPECT_EQ(layer.FFont.pointSize(), 60);
    EXPECT_FALSE(layer.FBmp.isNull());
}

struct FontNameCase {
    const char *fontName;
    quint8 style;
    const char *family; // expected afterwards
    bool bold, italic, underline;
};

TEST(TextLayerFont, AFontThatIsNotInstalledKeepsThePreviousFont)
{
    // Applied in order to one layer; each row starts from the font the row before left.
    const FontNameCase cases[] = {
        {"DejaVu Sans", fsBold, "DejaVu Sans", true, false, false},
        {"Velmoz No Such Family", fsItalic, "DejaVu Sans", true, false, false},
        {"", fsItalic, "DejaVu Sans", true, false, false},
        // Not a family of its own here, but the font configuration's stand-in for it.
        {"Arial", fsItalic | fsUnderline, "Arial", false, true, true},
    };
    TQxTextLayer layer;
    TTextInfo info = textInfo({"Velmoz"});
    quint32 colour = 0xFF000010;
    for (const FontNameCase &c : cases) {
        SCOPED_TRACE(c.fontName);
        info.FontName = QString::fromUtf8(c.fontName);
        info.FontStyle = c.style;
        info.FontColor = ++colour;
        layer.UpdateTextInfo(info);
        EXPECT_EQ(layer.FFont.family(), QString::fromUtf8(c.family));
        EXPECT_EQ(layer.FFont.bold(), c.bold);
        EXPECT_EQ(layer.FFont.italic(), c.italic);
        EXPECT_EQ(layer.FFont.underline(), c.underline);
        EXPECT_EQ(layer.FFont.pixelSize(), 72);
        // The rest of the settings still apply.
        EXPECT_EQ(layer.FBrush.color().rgba(), colour);
        EXPECT_TRUE(hasPixel(layer.FBmp, colour));
    }
}

TEST(TextLayerText, NoLinesKeepTheBitmapOfUpdateTextInfo)
{
    TQxTextLayer layer;
    layer.UpdateTextInfo(textInfo({}));
    EXPECT_TRUE(layer.FBmp.isNull()) << "no bitmap before any text";

    layer.UpdateTextInfo(textInfo({"Velmoz"}));
    ASSERT_FALSE(layer.FBmp.isNull());
    const QImage before = layer.FBmp;
    layer.UpdateTextInfo(textInfo({}));
    EXPECT_EQ(layer.FBmp, before);
    EXPECT_EQ(layer.FText, QStringList{"Velmoz"});

    // Lines taken away directly leave nothing to draw.
    layer.SetText({});
    EXPECT_TRUE(layer.FBmp.isNull());
    layer.SetText({"", ""});
    EXPECT_TRUE(layer.FBmp.isNull());
}

struct LineSourceCase {
    const char *name;
    bool isPre;
    qint32 count;
    QStringList expected;
};

TEST(TextLayerText, LinesComeFromThePresetOrTheCurrentImagesEntry)
{
    const LineSourceCase cases[] = {
        {"preset lines", true, 1, {"preset"}},
        {"entry of the current image", false, 1, {"second", "image"}},
        {"index past the list keeps the layer", false, 2, {"earlier"}},
        {"negative index keeps the layer", false, -1, {"earlier"}},
    };
    for (const LineSourceCase &c : cases) {
        SCOPED_TRACE(c.name);
        TQxTextLayer layer;
        layer.UpdateTextInfo(textInfo({"earlier"}));
        TTextInfo info = textInfo({"preset"});
        info.IsPre = c.isPre;
        info.Count = c.count;
        info.WarterMarkList = {{"first"}, {"second", "image"}};
        layer.UpdateTextInfo(info);
        EXPECT_EQ(layer.FText, c.expected);
    }
}

TEST(TextLayerLayout, LinesAreOneEmApartWithEdgeRoom)
{
    // Layer heights that keep both at the smallest size, 24 points = 32 pixels.
    TextLayer one(20, {"H"});
    TextLayer two(20, {"H", "H"});
    ASSERT_EQ(two.FFont.pointSize(), 24);
    const double edgeHeight = 0.16 * kAdvanceA * 32; // 0.4 of the stroke unit, 0.4 of an "a"
    EXPECT_NEAR(two.FEdgeHeight, edgeHeight, 0.01);

    EXPECT_NEAR(one.FBmp.height(), kLineSpacing * 32 + edgeHeight, 0.5);
    EXPECT_NEAR(two.FBmp.height(), kLineSpacing * 32 + 32 + 2 * edgeHeight, 0.5);
    const std::vector<InkBand> bands = inkBands(two.FBmp);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_NEAR(bands[1].top - bands[0].top, 32 + edgeHeight, 1.0);
    EXPECT_NEAR(bands[0].top, edgeHeight + (kAscent - kCapHeight) * 32, 1.0)
        << "the line's box starts below the edge room, its capital a cap height above the baseline";
}

TEST(TextLayerLayout, GlyphsReachingPastTheAdvanceStayInside)
{
    // Italic "j" reaches left of the pen position and "f" right of the advance.
    TTextInfo info = textInfo({"jaf"});
    info.FontStyle = fsItalic;
    TQxTextLayer layer;
    layer.UpdateTextInfo(info);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(72);
    font.setItalic(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, QStringLiteral("jaf"));
    const double inkWidth = glyphs.boundingRect().width();
    ASSERT_GT(inkWidth, QFontMetricsF(font).horizontalAdvance(QStringLiteral("jaf")) + 10);

    EXPECT_NEAR(layer.FBmp.width(), inkWidth, 1.0);
    const std::vector<InkBand> bands = inkBands(layer.FBmp);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].left, 0);
    EXPECT_EQ(bands[0].right, layer.FBmp.width() - 1);
}

TEST(TextLayerLayout, TrailingSpacesCount)
{
    // Two spaces of 569/2048 em at 60 points (80 pixels) keep the first line 44 pixels short of
    // the right edge.
    TextLayer layer(120, {"Velmoz  ", "Velmoz"});
    layer.SetStringAlgin(saRight);
    const std::vector<InkBand> bands = inkBands(layer.FBmp);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_NEAR(bands[1].right - bands[0].right, 2 * 569.0 / 2048 * 80, 1.0);
}

struct AlignCase {
    TStringAlign align;
    const char *name;
};

TEST(TextLayerLayout, LinesAlignWithinTheBlock)
{
    const AlignCase cases[] = {{saLeft, "left"}, {saCenter, "centre"}, {saRight, "right"}};
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(c.name);
        TextLayer layer(120, {"A", "WWW"});
        layer.SetStringAlgin(c.align);
        const std::vector<InkBand> bands = inkBands(layer.FBmp);
        ASSERT_EQ(bands.size(), 2u);
        const InkBand &shortLine = bands[0], &longLine = bands[1];
        const int lastColumn = layer.FBmp.width() - 1;
        // The long line spans the block whatever the alignment.
        EXPECT_LE(longLine.left, 1);
        EXPECT_GE(longLine.right, lastColumn - 1);
        switch (c.align) {
        case saLeft:
            EXPECT_LE(shortLine.left, 1);
            EXPECT_LT(shortLine.right, lastColumn / 3);
            break;
        case saCenter:
            EXPECT_NEAR(shortLine.left + shortLine.right, lastColumn, 2);
            EXPECT_GT(shortLine.left, lastColumn / 3);
            break;
        case saRight:
            EXPECT_GE(shortLine.right, lastColumn - 1) << "the short line ends at the right edge";
            EXPECT_GT(shortLine.left, 2 * lastColumn / 3);
            break;
        }
    }
}

TEST(TextLayerEdge, AZeroWidthEdgeDrawsNothing)
{
    TTextInfo info = textInfo({"Velmoz", "Resizer"});
    info.FontColor = 0xFF0000FF;
    info.EdgeColor = 0xFFFFFF00;
    info.EdgeThickness = 0;
    info.EdgeEnable = false;
    TQxTextLayer without;
    without.UpdateTextInfo(info);
    info.EdgeEnable = true;
    TQxTextLayer with;
    with.UpdateTextInfo(info);
    EXPECT_EQ(with.FBmp.size(), without.FBmp.size());
    EXPECT_EQ(with.FBmp, without.FBmp) << "no edge colour, not even a one-pixel line";
    EXPECT_FALSE(hasPixel(with.FBmp, 0xFFFFFF00));
}

TEST(TextLayerEdge, AnEdgeIsStrokedAroundTheFillAndFitsTheBitmap)
{
    TTextInfo info = textInfo({"Velmoz", "Resizer"});
    info.FontColor = 0xFF0000FF;
    info.EdgeColor = 0xFFFFFF00;
    info.EdgeThickness = 50;
    info.EdgeEnable = false;
    TQxTextLayer plain;
    plain.UpdateTextInfo(info);
    info.EdgeEnable = true;
    TQxTextLayer edged;
    edged.UpdateTextInfo(info);

    const double penWidth = 0.4 * kAdvanceA * 72 * 0.5;
    EXPECT_NEAR(edged.FPen.widthF(), penWidth, 0.01);
    EXPECT_EQ(edged.FBmp.height(), plain.FBmp.height()) << "the vertical room is the same";
    EXPECT_NEAR(edged.FBmp.width(), plain.FBmp.width() + penWidth, 1.0) << "half the pen on either side";
    EXPECT_TRUE(hasPixel(edged.FBmp, 0xFFFFFF00));
    EXPECT_TRUE(hasPixel(edged.FBmp, 0xFF0000FF)) << "the fill covers the stroke's inner half";
    EXPECT_FALSE(hasPixel(plain.FBmp, 0xFFFFFF00));
}

TEST(TextLayerThumb, TheBitmapIsLimitedButNeverBelowHalfTheLayer)
{
    // At 256 points this line is about 4000 pixels wide and 420 high.
    TextLayer layer(1000, {"Velmoz Image Resizer Pro"});
    const QSize full = layer.FBmp.size();
    ASSERT_GT(full.width(), 3500);
    ASSERT_LT(full.width(), 6000);
    EXPECT_NEAR(full.height(), (kLineSpacing + 0.16 * kAdvanceA) * 341, 1.0) << "not reduced under 6000";
    EXPECT_FLOAT_EQ(layer.FRatio, static_cast<float>(full.width()) / static_cast<float>(full.height()));

    // Under 1000 the block shrinks to fit while that keeps half the layer's height.
    layer.SetThumbSize(1000, 1000);
    layer.FHeight = 150;
    layer.SetStringAlgin(saLeft);
    qint32 width = 0, height = 0;
    ScaleToFit(full.width(), full.height(), 1000, 1000, width, height);
    EXPECT_EQ(layer.FBmp.size(), QSize(width, height));
    const float reducedRatio = layer.FRatio;

    // A taller layer and a longer text: 400 high, with the ratio the layer had before this
    // rebuild, not the new text's.
    layer.FHeight = 800;
    layer.SetText({"Velmoz Image Resizer Professional"});
    EXPECT_EQ(layer.FBmp.size(), QSize(RoundHalfEven(400.0L * reducedRatio), 400));
    EXPECT_EQ(layer.FHeight, 800) << "a rebuild leaves the box alone";
}

void showWithShadow(TQxTextLayer &layer, float blur, bool edge, qint32 thumb = 6000)
{
    TTextInfo info = textInfo({"Velmoz", "Image Resizer"});
    info.FontAlign = saRight;
    info.EdgeEnable = edge;
    info.EdgeThickness = 60;
    info.EdgeColor = 0xFFFFFFFF;
    TShadowInfo shadow;
    shadow.Blur = blur;
    shadow.Color = 0x000000FF; // red as 0x00BBGGRR
    layer.SetThumbSize(thumb, thumb);
    layer.UpdateShadowInfo(&shadow);
    layer.UpdateTextInfo(info);
}

struct ShadowCase {
    const char *name;
    bool edge;
    qint32 thumb;
};

TEST(TextLayerShadow, TheShadowIsASharpRecolouredCopy200Wide)
{
    const ShadowCase cases[] = {
        {"without edge", false, 6000},
        {"with edge", true, 6000},
        {"text bitmap reduced to the thumb size", false, 300},
    };
    for (const ShadowCase &c : cases) {
        SCOPED_TRACE(c.name);
        TQxTextLayer layer;
        showWithShadow(layer, 0, c.edge, c.thumb);
        ASSERT_EQ(layer.FBmp.width() <= 300, c.thumb == 300);
        const QImage &shadow = layer.FShadowBmp;
        ASSERT_EQ(shadow.width(), 200);
        EXPECT_NEAR(shadow.height(), 200.0 * layer.FBmp.height() / layer.FBmp.width(), 1.0);
        EXPECT_TRUE(allInkIs(shadow, qRgb(255, 0, 0)));
        // The text bitmap made smaller: each line's ink in the same place, edge and alignment
        // included.
        const std::vector<InkBand> text = inkBands(layer.FBmp, 128);
        const std::vector<InkBand> copy = inkBands(shadow, 128);
        ASSERT_EQ(text.size(), 2u);
        ASSERT_EQ(copy.size(), 2u);
        const double scale = 200.0 / layer.FBmp.width();
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i);
            EXPECT_NEAR(copy[i].top, text[i].top * scale, 1.0);
            EXPECT_NEAR(copy[i].bottom + 1, (text[i].bottom + 1) * scale, 1.0);
            EXPECT_NEAR(copy[i].left, text[i].left * scale, 1.0);
            EXPECT_NEAR(copy[i].right + 1, (text[i].right + 1) * scale, 1.0);
        }
    }
}

TEST(TextLayerShadow, BlurAndColourChangesRebuildTheShadow)
{
    TQxTextLayer layer;
    showWithShadow(layer, 0, true);
    const QImage sharp = layer.FShadowBmp;

    layer.SetShadowBlur(5);
    QImage expected = sharp.copy();
    TQxTextShadowPRoc().ShadowPRoc(expected, 5, qRgb(255, 0, 0), 1);
    EXPECT_EQ(layer.FShadowBmp, expected);
    EXPECT_NE(layer.FShadowBmp, sharp);

    layer.SetShadowColor(0x00FF0000); // blue as 0x00BBGGRR
    EXPECT_TRUE(allInkIs(layer.FShadowBmp, qRgb(0, 0, 255)));
}

} // namespace
