/*
 * Checks the geometry that TQxLayer gives every concrete layer, using a TQxImageLayer whose box is
 * set by hand with placeBox. Covered are placement by Align, scaling by Resize (with its anchor,
 * minimum-size and zero guards) and the axis move in UpdateAxis. Also covered are the size and gap
 * of the tile built by ResizeUnitImage and UpdateUnitImage, the shadow offset from angle and
 * distance, and the rule that tiled layers are not selectable. Most cases trace a percentage of a
 * 1000 x 500 background to an exact float result.
 */
#include "imaging/watermark/TQxImageLayer.h"

#include "LayerTestImages.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The image layer is the plainest concrete layer; these tests give it a box, not a picture.
void placeBox(TQxLayer &layer, float x, float y, float width, float height)
{
    layer.FWidth = width;
    layer.FHeight = height;
    // The ratio is set by hand because Resize and the unit-image code read FRatio rather than the
    // bitmap.
    layer.FRatio = width / height;
    layer.MoveTo(x, y);
}

QPointF anchorOf(const TQxLayer &layer, TAlignMode mode)
{
    // Assumes the align modes number a three-by-three grid row by row. mode % 3 picks the column
    // (left, centre or right edge) and mode / 3 picks the row, each stepping half a box.
    return {layer.FX + (mode % 3) * layer.FWidth / 2, layer.FY + (mode / 3) * layer.FHeight / 2};
}

} // namespace

TEST(LayerAlign, PlacesTheBoxByAnchorOffsetAndOrigin)
{
    // Offsets are per cent of the background side, and the origin is added last. For "centre":
    // (1000 - 300) / 2 + 12 = 362 and (500 - 100) / 2 + 7 = 207. For "negative offsets": 350 - 100
    // + 5 = 255 and 400 - 100 + 5 = 305.
    const struct {
        const char *name;
        TAlignMode mode;
        qint32 offsetX, offsetY;
        float backWidth, backHeight;
        float width, height;
        QPointF origin;
        float x, y;
    } cases[] = {
        {"centre", amCenter, 0, 0, 1000, 500, 300, 100, {12, 7}, 362, 207},
        {"bottom right", amButtomRight, 0, 0, 1000, 500, 300, 100, {0, 0}, 700, 400},
        // Offsets are added whatever the anchor, so this box hangs 100 pixels over the right edge.
        {"bottom right 10 per cent further right", amButtomRight, 10, 0, 1000, 500, 300, 100, {0, 0}, 800, 400},
        {"negative offsets go left and up", amButtomCenter, -10, -20, 1000, 500, 300, 100, {5, 5}, 255, 305},
        {"offsets round half to even", amTopLeft, 5, 15, 10, 10, 4, 4, {0, 0}, 0, 2},
        {"centre column rounds half to even", amTopCenter, 0, 0, 101, 50, 100, 10, {0, 0}, 0, 0},
        {"centre row rounds half to even", amCenterLeft, 0, 0, 50, 103, 10, 100, {0, 0}, 0, 2},
        {"right column is not rounded", amTopRight, 0, 0, 1000.5f, 10, 300, 10, {0, 0}, 700.5f, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        placeBox(layer, 0, 0, c.width, c.height);
        TAlignInfo align;
        align.ModeIdx = c.mode;
        align.OffsetX = c.offsetX;
        align.OffsetY = c.offsetY;
        // The rounding cases: offsets of 5 % and 15 % of 10 are 0.5 and 1.5, giving 0 and 2.
        // Centring 100 in 101 and 100 in 103 leaves 0.5 and 1.5, giving 0 and 2. The right
        // column's 1000.5 - 300 stays 700.5.
        layer.Align(c.backWidth, c.backHeight, align, c.origin);
        EXPECT_FLOAT_EQ(layer.FX, c.x);
        EXPECT_FLOAT_EQ(layer.FY, c.y);
    }
}

// The width changes from 300 to 200 after the rotation is set, so the axis no longer sits at the
// box centre. Centring still gives (1000 - 200) / 2 = 400 and (500 - 100) / 2 = 200, with the axis
// moved to the new centre (500, 250).
TEST(LayerAlign, KeepsTheRotationAndCentresTheAxisWithoutShiftingTheBox)
{
    TQxImageLayer layer;
    placeBox(layer, 40, 40, 300, 100);
    layer.SetRotate(30);
    // An axis left off-centre by an earlier size change must not push the aligned box away.
    layer.FWidth = 200;
    TAlignInfo align;
    align.ModeIdx = amCenter;
    layer.Align(1000, 500, align, QPointF(0, 0));
    EXPECT_FLOAT_EQ(layer.FX, 400);
    EXPECT_FLOAT_EQ(layer.FY, 200);
    EXPECT_DOUBLE_EQ(layer.FRotate, 30);
    EXPECT_EQ(layer.FAxis, QPointF(500, 250));
}

// Scale 20 of a 1000 x 500 background bounds the box at 200 x 100. A ratio of 4 hits the width
// first (200 x 50), a ratio of 1 hits the height (100 x 100), and a ratio of 2 hits both.
TEST(LayerResize, FitsScalePerCentOfTheBackgroundWithWhicheverSideBinds)
{
    const struct {
        float ratio;
        float width, height;
    } cases[] = {
        {4, 200, 50},  // wider than the 2:1 background: the width binds
        {1, 100, 100}, // narrower: the height binds
        {2, 200, 100}, // same shape: the height binds, and so does the width
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        TQxImageLayer layer;
        placeBox(layer, 0, 0, 40 * c.ratio, 40);
        layer.Resize(amTopLeft, 20, 1000, 500);
        EXPECT_FLOAT_EQ(layer.FWidth, c.width);
        EXPECT_FLOAT_EQ(layer.FHeight, c.height);
    }
}

// A 400 x 400 box scaled to 20 % of the 500 height becomes 100 x 100. The point named by each of
// the nine modes must stay where it was, and the axis must end at the new centre.
TEST(LayerResize, KeepsTheAnchorPointInPlaceAndCentresTheAxis)
{
    for (int mode = amTopLeft; mode <= amButtomRight; ++mode) {
        SCOPED_TRACE(mode);
        const auto am = static_cast<TAlignMode>(mode);
        TQxImageLayer layer;
        placeBox(layer, 100, 100, 400, 400);
        const QPointF anchor = anchorOf(layer, am);
        layer.Resize(am, 20, 1000, 500);
        EXPECT_FLOAT_EQ(layer.FWidth, 100);
        EXPECT_EQ(anchorOf(layer, am), anchor);
        EXPECT_EQ(layer.FAxis, QPointF(layer.FX + 50, layer.FY + 50));
    }
}

// With only an area given, width times height is 10000 at a ratio of 4, so the height is 50 and
// the width 200.
TEST(LayerResize, ByAreaKeepsTheRatio)
{
    TQxImageLayer layer;
    placeBox(layer, 0, 0, 40, 10);
    layer.Resize(amTopLeft, 10000);
    EXPECT_FLOAT_EQ(layer.FWidth, 200);
    EXPECT_FLOAT_EQ(layer.FHeight, 50);
}

// Each case zeroes one input the fit divides by or scales from. The box must then keep its
// position and size rather than take a degenerate result.
TEST(LayerResize, ZeroRatioHeightOrBackgroundChangesNothing)
{
    const struct {
        const char *name;
        float ratio, height, backHeight;
    } cases[] = {
        {"zero ratio", 0, 50, 500},
        {"zero height", 2, 0, 500},
        {"zero background height", 2, 50, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        placeBox(layer, 10, 20, 100, 50);
        layer.FRatio = c.ratio;
        layer.FHeight = c.height;
        layer.Resize(amCenter, 20, 1000, c.backHeight);
        EXPECT_FLOAT_EQ(layer.FX, 10);
        EXPECT_FLOAT_EQ(layer.FY, 20);
        EXPECT_FLOAT_EQ(layer.FWidth, 100);
        EXPECT_FLOAT_EQ(layer.FHeight, c.height);
    }
}

// A scale of 0.01 would make a box a tenth of a pixel across. The expected 4 x 1 and 1 x 4 are the
// smallest boxes of ratio 4 and 1/4 whose shorter side is one pixel.
TEST(LayerResize, NeverGoesBelowTheMinimumSizeOfTheBitmap)
{
    const struct {
        int bitmapWidth, bitmapHeight;
        float width, height;
    } cases[] = {
        {400, 100, 4, 1},  // wide: one pixel high
        {100, 400, 1, 4},  // tall: one pixel wide
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bitmapWidth);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(c.bitmapWidth, c.bitmapHeight, 0xFF000000);
        placeBox(layer, 0, 0, c.bitmapWidth, c.bitmapHeight);
        layer.SetRatio(float(c.bitmapWidth) / float(c.bitmapHeight));
        layer.Resize(amTopLeft, 0.01f, 1000, 500);
        EXPECT_FLOAT_EQ(layer.FWidth, c.width);
        EXPECT_FLOAT_EQ(layer.FHeight, c.height);
    }
}

// The box is rotated 30 degrees about the centre of its 200 x 100 size and then grown to 300 x
// 160, leaving the axis off-centre. UpdateAxis must put the axis at the new centre and move the
// box so that it still draws where it did.
TEST(LayerUpdateAxis, KeepsTheDrawnPositionOfARotatedBoxWhoseSizeChanged)
{
    TQxImageLayer layer;
    placeBox(layer, 100, 100, 200, 100);
    layer.FBmp = SolidBitmap(8, 4, 0xFF2040C0);
    layer.SetRotate(30);
    layer.FWidth = 300;
    layer.FHeight = 160;
    const QPointF oldAxis = layer.FAxis;
    const QPointF corners[] = {{100, 100}, {400, 100}, {400, 260}, {100, 260}};
    QImage before = EmptyCanvas(600, 500);
    {
        QPainter painter(&before);
        layer.Render(painter, QPointF(0, 0));
    }

    layer.UpdateAxis();

    // How far UpdateAxis moved the box; adding it to each unmoved corner gives that corner's new
    // place.
    const QPointF shift(layer.FX - 100, layer.FY - 100);
    EXPECT_NEAR(layer.FAxis.x(), layer.FX + 150, 1e-3);
    EXPECT_NEAR(layer.FAxis.y(), layer.FY + 80, 1e-3);
    // Every corner turned about the old axis must match the moved corner turned about the new
    // axis. The rendered images before and after are then compared as a whole.
    for (const QPointF &corner : corners) {
        const QPointF was = TurnedAbout(corner, oldAxis, 30);
        const QPointF now = TurnedAbout(corner + shift, layer.FAxis, 30);
        EXPECT_NEAR(now.x(), was.x(), 1e-3);
        EXPECT_NEAR(now.y(), was.y(), 1e-3);
    }
    QImage after = EmptyCanvas(600, 500);
    {
        QPainter painter(&after);
        layer.Render(painter, QPointF(0, 0));
    }
    EXPECT_LE(MaxChannelDifference(before, after), 2);
}

// The tile is bounded by 20 % of 1000 x 500, i.e. 200 x 100. At a ratio of 2.5 the width binds
// (200 x 80), and at 0.5 the height binds (50 x 100). At a scale of 0.01 the tile is held at one
// pixel across its shorter side.
TEST(LayerUnitImage, ResizeUnitImageFitsTheTileAndKeepsOnePixelAcross)
{
    const struct {
        const char *name;
        float ratio, scale;
        float width, height;
    } cases[] = {
        {"width binds", 2.5f, 20, 200, 80},
        {"height binds", 0.5f, 20, 50, 100},
        {"wide tile at least one pixel high", 4, 0.01f, 4, 1},
        {"tall tile at least one pixel wide", 0.25f, 0.01f, 1, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        layer.FRatio = c.ratio;
        layer.ResizeUnitImage(c.scale, 1000, 500);
        EXPECT_FLOAT_EQ(layer.FUnitWidth, c.width);
        EXPECT_FLOAT_EQ(layer.FUnitHeight, c.height);
    }
}

// The gap is a per cent of the unit size. A gap of 25 turns the 100 x 40 unit into a 125 x 50
// cell, and 50 turns it into 150 x 60. The picture fills the top-left 100 x 40, and the rest of
// the cell is transparent.
TEST(LayerUnitImage, PutsThePictureAtTheTopLeftOfACellGrownByTheGap)
{
    const QRgb red = 0xFFFF0000;
    const struct {
        qint32 gap;
        int cellWidth, cellHeight;
    } cases[] = {
        {0, 100, 40},
        {25, 125, 50},
        {50, 150, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gap);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(20, 8, red);
        layer.FUnitWidth = 100;
        layer.FUnitHeight = 40;
        layer.SetUnitGap(c.gap);
        layer.UpdateUnitImage();
        const QImage &cell = layer.FUnitBmp;
        ASSERT_EQ(cell.size(), QSize(c.cellWidth, c.cellHeight));
        for (const QPoint inside : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 39), QPoint(99, 39), QPoint(50, 20)})
            EXPECT_EQ(cell.pixel(inside), red) << inside.x() << "," << inside.y();
        if (c.gap == 0)
            continue;
        for (const QPoint gap : {QPoint(100, 0), QPoint(0, 40), QPoint(c.cellWidth - 1, c.cellHeight - 1)})
            EXPECT_EQ(qAlpha(cell.pixel(gap)), 0) << gap.x() << "," << gap.y();
    }
}

// A gap of 100 doubles the 10 x 10 unit to a 20 x 20 cell for both tiles. Opacity 50 gives the
// picture alpha about 128, and the shadow's own opacity of 25 gives about 64.
TEST(LayerUnitImage, CarriesTheOpacityAndBuildsTheShadowTileWithItsOwn)
{
    TQxImageLayer layer;
    layer.FBmp = SolidBitmap(10, 10, 0xFFFFFFFF);
    layer.FShadowBmp = SolidBitmap(5, 5, 0xFF000000);
    layer.FShadowEnable = true;
    layer.FShadowOpacity = 25;
    layer.FUnitWidth = 10;
    layer.FUnitHeight = 10;
    layer.SetUnitGap(100);
    layer.SetWrapMode(wmTile);
    layer.SetOpacity(50); // rebuilds the tile in tile mode
    ASSERT_EQ(layer.FUnitBmp.size(), QSize(20, 20));
    EXPECT_NEAR(qAlpha(layer.FUnitBmp.pixel(5, 5)), 128, 1);
    EXPECT_EQ(qAlpha(layer.FUnitBmp.pixel(15, 15)), 0);
    ASSERT_EQ(layer.FUnitShadowBmp.size(), QSize(20, 20));
    EXPECT_NEAR(qAlpha(layer.FUnitShadowBmp.pixel(5, 5)), 64, 1);
    EXPECT_EQ(qAlpha(layer.FUnitShadowBmp.pixel(15, 15)), 0);
}

// The distance is 10 % of the smaller side, 50, so the offset is 5 pixels long. Angle 0 points
// right and 90 points down, 45 gives 5 cos 45 on each axis, and 360 matches 0.
TEST(LayerShadow, OffsetFollowsAngleAndDistanceOfTheSmallerSide)
{
    const struct {
        long double angle;
        float x, y;
    } cases[] = {
        {90, 0, 5}, {0, 5, 0}, {180, -5, 0}, {270, 0, -5}, {45, 3.5355339f, 3.5355339f}, {360, 5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<double>(c.angle));
        TQxImageLayer layer;
        layer.FWidth = 200;
        layer.FHeight = 50;
        layer.SetShadowDistance(10);
        layer.SetShadowAngle(c.angle);
        // Within float rounding of the sine and cosine of an angle held as a float.
        EXPECT_NEAR(layer.FShadowX, c.x, 1e-5);
        EXPECT_NEAR(layer.FShadowY, c.y, 1e-5);
    }
}

// An angle of -1 or 360.5 is ignored, so the offset set for 90 degrees stays (0, 5).
TEST(LayerShadow, AngleOutsideZeroTo360KeepsThePreviousOffset)
{
    for (long double angle : {-1.0L, 360.5L}) {
        SCOPED_TRACE(static_cast<double>(angle));
        TQxImageLayer layer;
        layer.FWidth = 200;
        layer.FHeight = 50;
        layer.SetShadowDistance(10);
        layer.SetShadowAngle(90);
        layer.SetShadowAngle(angle);
        EXPECT_NEAR(layer.FShadowX, 0, 1e-5);
        EXPECT_NEAR(layer.FShadowY, 5, 1e-5);
    }
}

// Once tiled, the 10 % is taken of the tile's smaller side, 40, giving 4 rather than the 5 the 200
// x 50 box would give. The offset is read after SetWrapMode, so the switch itself must recompute
// it.
TEST(LayerShadow, TiledLayerMeasuresTheDistanceOnTheTile)
{
    TQxImageLayer layer;
    layer.FWidth = 200;
    layer.FHeight = 50;
    layer.FUnitWidth = 100;
    layer.FUnitHeight = 40;
    TShadowInfo shadow;
    shadow.Angle = 0;
    shadow.Distance = 10;
    layer.UpdateShadowInfo(&shadow);
    layer.SetWrapMode(wmTile);
    EXPECT_NEAR(layer.FShadowX, 4, 1e-5);
    EXPECT_NEAR(layer.FShadowY, 0, 1e-5);
}

// Tile mode clears the flag, SetSelectable(true) has no effect while tiled, and returning to
// manual mode makes the layer selectable again.
TEST(LayerProperties, TiledLayersCannotBeSelectable)
{
    TQxImageLayer layer;
    layer.SetWrapMode(wmTile);
    EXPECT_FALSE(layer.FSelectable);
    layer.SetSelectable(true);
    EXPECT_FALSE(layer.FSelectable);
    layer.SetWrapMode(wmManual);
    EXPECT_TRUE(layer.FSelectable);
}
