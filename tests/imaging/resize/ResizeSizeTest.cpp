/*
 * Checks the size arithmetic behind resizing: ScaleToFit and FitCrop scale a source to fit inside
 * or to cover a box, and RoundHalfEven rounds. TQxResizeManager turns a request into the canvas
 * size from GetResizeSize and the scaled picture size from GetResampleSize, and GetTargertSize
 * gives the final size with a border. Table-driven cases give source, box and expected sizes for
 * each rule, mode, unit and per cent, so one-pixel losses from truncation are pinned down exactly.
 */
#include "imaging/resize/ScaleToFit.h"
#include "imaging/resize/TQxResizeManager.h"

#include <gtest/gtest.h>

namespace {

// Source size, box size and the expected fitted size.
struct SizeCase {
    qint32 ow, oh;
    qint32 boxW, boxH;
    qint32 w, h;
};

TEST(ScaleToFit, KeepsTheAspectAndCanComeOutOnePixelShort)
{
    // A result one short comes from truncating a product that lands just below a whole number:
    // 1080 scaled by 1024 / 1920 should be 576 but comes out 575, while 4000 x 3000 into 1024 x
    // 768 scales by 0.256 and fills the box.
    const SizeCase cases[] = {
        {1920, 1080, 1024, 768, 1023, 575}, {1920, 1080, 1280, 720, 1279, 719}, {3000, 2000, 1024, 768, 1023, 682},
        {4000, 3000, 1024, 768, 1024, 768}, {1600, 1200, 800, 600, 800, 600},   {3000, 4000, 1024, 768, 576, 768},
        {1000, 1000, 1024, 768, 768, 768},  {640, 480, 1024, 768, 1024, 768},   {1, 1000, 100, 10, 1, 10},
        {1, 20000, 1024, 768, 1, 767}, // 768 / 20000 is just below 0.0384 as a double
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ow << "x" << c.oh << " into " << c.boxW << "x" << c.boxH);
        qint32 w = -1, h = -1;
        ScaleToFit(c.ow, c.oh, c.boxW, c.boxH, w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // A zero source dimension leaves both outputs as they were.
    qint32 w = 7, h = 9;
    ScaleToFit(0, 100, 50, 50, w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

TEST(FitCrop, CoversTheBox)
{
    TQxResizeManager manager;
    qint32 w = 0, h = 0;
    // Covering takes the larger scale, 800 / 3000: 4000 gives 1066.67, cut to 1066, and 3000 falls
    // to 799 just as in ScaleToFit.
    manager.FitCrop(4000, 3000, 800, 800, w, h);
    EXPECT_EQ(w, 1066);
    EXPECT_EQ(h, 799);
    w = 5, h = 6;
    manager.FitCrop(100, 0, 800, 800, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 6);
}

TEST(RoundHalfEven, RoundsTiesToEven)
{
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(3.5L), 4);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    // Values beyond the qint32 range clamp to its maximum.
    EXPECT_EQ(RoundHalfEven(1e30L), 2147483647);
}

TResizeInfo bySize(const TBySizeInfo &size)
{
    TResizeInfo info;
    info.PInfo = size;
    return info;
}

// In the table the canvas and the picture sizes differ only for pad and for fill and crop.
struct RuleCase {
    const char *name;
    quint8 rule, mode;
    bool switchBox;
    qint32 ow, oh, boxW, boxH;
    qint32 resizeW, resizeH;     // GetResizeSize
    qint32 resampleW, resampleH; // GetResampleSize
};

TEST(ResizeManager, SizesOfEachRuleAndMode)
{
    // Only shrink leaves a 640 x 480 source alone but fits the wider 2000 x 500 to 1024 x 256,
    // while pad under only shrink keeps 2000 x 500 for both sizes; switch turns the box to 768 x
    // 1024 for a portrait source but not for a square one; only enlarge changes only a source
    // smaller than the box.
    const RuleCase cases[] = {
        {"fit", rrFit, rmAlways, false, 1920, 1080, 1024, 768, 1023, 575, 1023, 575},
        {"fit enlarges", rrFit, rmAlways, false, 640, 480, 1024, 768, 1024, 768, 1024, 768},
        {"fit only shrink keeps a small source", rrFit, rmOnlyShrink, false, 640, 480, 1024, 768, 640, 480, 640, 480},
        {"fit only shrink fits a wide source", rrFit, rmOnlyShrink, false, 2000, 500, 1024, 768, 1024, 256, 1024, 256},
        {"fit switched", rrFit, rmAlways, true, 3000, 4000, 1024, 768, 768, 1024, 768, 1024},
        {"stretch", rrStretch, rmAlways, false, 1920, 1080, 1024, 768, 1024, 768, 1024, 768},
        {"pad", rrFitAndPad, rmAlways, false, 1920, 1080, 1024, 768, 1024, 768, 1023, 575},
        {"pad only shrink keeps 2000 x 500", rrFitAndPad, rmOnlyShrink, false, 2000, 500, 1024, 768, 2000, 500, 2000, 500},
        {"pad equal to the box", rrFitAndPad, rmAlways, false, 1024, 768, 1024, 768, 1024, 768, 1024, 768},
        {"fill and crop", rrFillAndCrop, rmAlways, false, 4000, 3000, 800, 800, 800, 800, 1066, 799},
        {"only enlarge refuses a smaller box", rrStretch, rmOnlyEnlarge, false, 2000, 1000, 1024, 768, 2000, 1000, 2000, 1000},
        {"only enlarge takes a larger box", rrStretch, rmOnlyEnlarge, false, 200, 100, 1024, 768, 1024, 768, 1024, 768},
        {"a square source never switches", rrFit, rmAlways, true, 1000, 1000, 1024, 768, 768, 768, 768, 768},
    };
    TQxResizeManager manager;
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        TBySizeInfo size;
        size.Width = float(c.boxW);
        size.Height = float(c.boxH);
        size.Rule = c.rule;
        size.Mode = c.mode;
        size.Switch = c.switchBox;
        const TResizeInfo info = bySize(size);
        qint32 w = 0, h = 0;
        manager.GetResizeSize(c.ow, c.oh, &info, w, h);
        EXPECT_EQ(w, c.resizeW);
        EXPECT_EQ(h, c.resizeH);
        manager.GetResampleSize(c.ow, c.oh, &info, w, h);
        EXPECT_EQ(w, c.resampleW);
        EXPECT_EQ(h, c.resampleH);
    }
}

TEST(ResizeManager, UnitsAndPercent)
{
    TQxResizeManager manager;
    // At 300 per inch, 100 mm is 3.937 inches or 1181.1 pixels, so 1181, and 210 mm gives 2480.3,
    // so 2480; pixel widths round half to even, so 99.5 and 100.5 both become 100.
    const struct {
        quint8 unit;
        qint32 resolution;
        float width;
        qint32 expected;
    } units[] = {{ruMillimetres, 300, 100, 1181}, {ruMillimetres, 300, 210, 2480}, {ruInches, 300, 2.5f, 750},
                 {ruPixels, -1, 99.5f, 100}, {ruPixels, -1, 100.5f, 100}};
    for (const auto &u : units) {
        SCOPED_TRACE(testing::Message() << "unit " << int(u.unit) << " width " << u.width);
        TBySizeInfo size;
        size.Unit = u.unit;
        size.Resolution = u.resolution;
        size.Width = u.width;
        size.Height = u.width;
        size.Rule = rrStretch;
        const TResizeInfo info = bySize(size);
        qint32 w = 0, h = 0;
        manager.GetResizeSize(4000, 4000, &info, w, h);
        EXPECT_EQ(w, u.expected);
    }

    // Per-cent sizes round half to even too: half of 5 x 7 is 2.5 x 3.5, giving 2 x 4; 0 % gives 0
    // x 0 here and 10000 % multiplies by 100.
    const struct {
        qint32 percent, ow, oh, w, h;
    } percents[] = {{50, 5, 7, 2, 4}, {100, 640, 480, 640, 480}, {0, 640, 480, 0, 0}, {10000, 3, 2, 300, 200}};
    for (const auto &p : percents) {
        SCOPED_TRACE(p.percent);
        TByPercentInfo percent{p.percent, rfBilinear};
        TResizeInfo info;
        info.PInfo = percent;
        qint32 w = -1, h = -1;
        manager.GetResampleSize(p.ow, p.oh, &info, w, h);
        EXPECT_EQ(w, p.w);
        EXPECT_EQ(h, p.h);
    }
}

TEST(ResizeManager, TargetSizeAddsAPixelBorderAndKeepsOriginalSize)
{
    TQxResizeManager manager;
    IOParams params;
    params.OriginalWidth = 1920;
    params.OriginalHeight = 1080;
    qint32 w = 0, h = 0;
    // With no request and no border the target is the original size from params.
    manager.GetTargertSize(nullptr, nullptr, params, w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);

    TResizeInfo original; // "Original Size": no sub-record
    TBorderInfo border;
    border.ApplyBorder = true;
    border.BorderMethod = 1; // per cent, still counted as pixels here
    border.Left = 10;
    border.Right = 20;
    border.Top = 1;
    border.Bottom = 2;
    // The sides are added as pixels: 1920 + 10 + 20 = 1950 and 1080 + 1 + 2 = 1083.
    manager.GetTargertSize(&original, &border, params, w, h);
    EXPECT_EQ(w, 1950);
    EXPECT_EQ(h, 1083);

    TBySizeInfo size;
    size.Rule = rrFitAndPad;
    const TResizeInfo info = bySize(size);
    // A default box with fit and pad gives the box itself, 1024 x 768, as the target.
    manager.GetTargertSize(&info, nullptr, params, w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

} // namespace
