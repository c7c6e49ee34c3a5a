#include "imaging/watermark/TQxImageLayer.h"

#include "LayerTestImages.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace {

// Draws the layer on a transparent canvas, optionally clipped as the engine clips to the picture.
QImage renderOnCanvas(TQxLayer &layer, QSize size, const std::function<void(TQxLayer &, QPainter &)> &render,
                      const QRect &clip = QRect())
{
    QImage canvas = EmptyCanvas(size.width(), size.height());
    QPainter painter(&canvas);
    if (!clip.isNull())
        painter.setClipRect(clip);
    render(layer, painter);
    return canvas;
}

void renderForEngine(TQxLayer &layer, QPainter &painter, QPointF origin = QPointF(0, 0))
{
    layer.Render(painter, origin);
}

void renderPlaced(TQxLayer &layer, QPainter &painter)
{
    layer.Render(painter);
}

// A picture whose top-left pixel is green and every other pixel red, to find the tile grid by.
QImage markedTile(int width, int height)
{
    QImage tile = SolidBitmap(width, height, 0xFFFF0000);
    tile.setPixel(0, 0, 0xFF00FF00);
    return tile;
}

} // namespace

TEST(LayerRender, ManualLayerDrawsItsBoxWithTheOpacityAsAlpha)
{
    const struct {
        const char *name;
        std::function<void(TQxLayer &, QPainter &)> render;
    } cases[] = {
        {"engine render", [](TQxLayer &l, QPainter &p) { renderForEngine(l, p); }},
        {"placed render", renderPlaced},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(20, 20, 0xFFFF0000);
        layer.FWidth = 20;
        layer.FHeight = 20;
        layer.MoveTo(10, 10);
        layer.SetOpacity(50);
        const QImage canvas = renderOnCanvas(layer, QSize(40, 40), c.render);
        for (const QPoint inside : {QPoint(10, 10), QPoint(29, 29), QPoint(20, 15)}) {
            EXPECT_NEAR(canvas.pixelColor(inside).alpha(), 128, 1);
            EXPECT_NEAR(canvas.pixelColor(inside).red(), 255, 2);
        }
        for (const QPoint outside : {QPoint(9, 10), QPoint(30, 29), QPoint(20, 30)})
            EXPECT_EQ(qAlpha(canvas.pixel(outside)), 0);
    }
}

TEST(LayerRender, RotatedLayerCoversTheBoxTurnedClockwiseAboutItsAxis)
{
    // Left half red, right half blue: turned by 90 degrees clockwise the red half points up.
    QImage picture = SolidBitmap(40, 10, 0xFFFF0000);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixel(x, y, 0xFF0000FF);
    TQxImageLayer layer;
    layer.FBmp = picture;
    layer.FWidth = 40;
    layer.FHeight = 10;
    layer.MoveTo(30, 45);
    layer.SetRotate(90);
    const QImage canvas = renderOnCanvas(layer, QSize(100, 100), [](TQxLayer &l, QPainter &p) { renderForEngine(l, p); });
    // Drawn box: x 45..55, y 30..70.
    for (const QPoint red : {QPoint(45, 30), QPoint(54, 35), QPoint(50, 47)})
        EXPECT_EQ(canvas.pixel(red), 0xFFFF0000) << red.x() << "," << red.y();
    for (const QPoint blue : {QPoint(45, 69), QPoint(54, 60), QPoint(50, 52)})
        EXPECT_EQ(canvas.pixel(blue), 0xFF0000FF) << blue.x() << "," << blue.y();
    for (const QPoint outside : {QPoint(44, 50), QPoint(55, 50), QPoint(50, 29), QPoint(50, 70), QPoint(35, 50)})
        EXPECT_EQ(qAlpha(canvas.pixel(outside)), 0) << outside.x() << "," << outside.y();
}

TEST(LayerRender, HitTestAgreesWithTheDrawnRotatedBox)
{
    for (double angle : {30.0, 90.0, -45.0, 200.0}) {
        SCOPED_TRACE(angle);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(8, 4, 0xFF000000);
        layer.FWidth = 60;
        layer.FHeight = 24;
        layer.MoveTo(30, 40);
        layer.SetRotate(angle);
        const QImage canvas = renderOnCanvas(layer, QSize(120, 110), [](TQxLayer &l, QPainter &p) { renderForEngine(l, p); });
        int inside = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                // Pixels cut by an anti-aliased edge are partly covered either way.
                const int alpha = qAlpha(canvas.pixel(x, y));
                if (layer.CursorInRect(x + 0.5f, y + 0.5f)) {
                    ++inside;
                    EXPECT_GE(alpha, 64) << x << "," << y;
                } else {
                    EXPECT_LE(alpha, 192) << x << "," << y;
                }
            }
        }
        EXPECT_NEAR(inside, 60 * 24, 60);
    }
}

TEST(LayerRender, TilesWithoutGapCoverTheClipEdgeToEdgeAndNothingOutside)
{
    const QRect clip(7, 5, 40, 30);
    for (double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(6, 4, 0xFF3366CC);
        layer.SetWrapMode(wmTile);
        layer.FUnitWidth = 6;
        layer.FUnitHeight = 4;
        layer.UpdateUnitImage();
        layer.SetRotate(angle);
        const QImage canvas = renderOnCanvas(
            layer, QSize(60, 50), [&](TQxLayer &l, QPainter &p) { renderForEngine(l, p, clip.topLeft()); }, clip);
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                ASSERT_EQ(qAlpha(canvas.pixel(x, y)), clip.contains(x, y) ? 255 : 0) << x << "," << y;
    }
}

TEST(LayerRender, TileGridStartsAtTheOriginAndTurnsAboutTheCentreOfAClipSizedAreaThere)
{
    const QRect clip(7, 5, 40, 30);
    const struct {
        const char *name;
        QPointF origin;
        double angle;
        std::function<bool(int, int)> isGridCorner;
    } cases[] = {
        {"origin at the clip", {7, 5}, 0, [](int x, int y) { return (x - 7) % 6 == 0 && (y - 5) % 4 == 0; }},
        // Turned about (27, 20): the grid corner (7, 5) lands at (42, 0), the tile's x axis runs
        // down and its y axis to the left, so the corner pixels sit at x = 41 - 4j, y = 6k.
        {"origin at the clip, turned", {7, 5}, 90, [](int x, int y) { return (41 - x) % 4 == 0 && y % 6 == 0; }},
        // The turning point is the origin plus half the clip's size, not the clip's centre:
        // about (20, 15) the corner (0, 0) lands at (35, -5).
        {"origin apart from the clip", {0, 0}, 0, [](int x, int y) { return x % 6 == 0 && y % 4 == 0; }},
        {"origin apart from the clip, turned", {0, 0}, 90,
         [](int x, int y) { return (34 - x) % 4 == 0 && (y + 5) % 6 == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        layer.FBmp = markedTile(6, 4);
        layer.SetWrapMode(wmTile);
        layer.FUnitWidth = 6;
        layer.FUnitHeight = 4;
        layer.UpdateUnitImage();
        layer.SetRotate(c.angle);
        const QImage canvas = renderOnCanvas(
            layer, QSize(60, 50), [&](TQxLayer &l, QPainter &p) { renderForEngine(l, p, c.origin); }, clip);
        // Texel centres land on pixel centres here, so bilinear sampling leaves each pixel within
        // a few steps of one texel.
        for (int y = clip.top(); y <= clip.bottom(); ++y) {
            for (int x = clip.left(); x <= clip.right(); ++x) {
                const QRgb pixel = canvas.pixel(x, y);
                const int green = c.isGridCorner(x, y) ? 255 : 0;
                ASSERT_NEAR(qGreen(pixel), green, 4) << x << "," << y;
                ASSERT_NEAR(qRed(pixel), 255 - green, 4) << x << "," << y;
            }
        }
    }
}

TEST(LayerRender, TiledShadowIsShiftedByTheShadowOffsetUnderThePicture)
{
    TQxImageLayer layer;
    layer.FBmp = SolidBitmap(4, 4, 0xFFFFFFFF);
    layer.FShadowBmp = SolidBitmap(4, 4, 0xFF000000);
    layer.FShadowEnable = true;
    layer.FShadowOpacity = 100;
    layer.SetWrapMode(wmTile);
    layer.FUnitWidth = 4;
    layer.FUnitHeight = 4;
    layer.SetUnitGap(100); // 8 x 8 cells, picture in the top-left quarter
    layer.UpdateUnitImage();
    layer.FShadowX = 2;
    layer.FShadowY = 1;
    const QImage canvas = renderOnCanvas(
        layer, QSize(16, 16), [](TQxLayer &l, QPainter &p) { renderForEngine(l, p); }, QRect(0, 0, 16, 16));
    EXPECT_EQ(canvas.pixel(1, 1), 0xFFFFFFFF);   // picture over shadow
    EXPECT_EQ(canvas.pixel(5, 4), 0xFF000000);   // shadow only
    EXPECT_EQ(canvas.pixel(13, 12), 0xFF000000); // the next cell's shadow
    EXPECT_EQ(qAlpha(canvas.pixel(1, 6)), 0);    // gap below the picture, above the next shadow
    EXPECT_EQ(qAlpha(canvas.pixel(7, 1)), 0);
}

TEST(LayerRender, PlacedRenderPutsTheShadowOnWholePixelsTheEngineRenderDoesNot)
{
    const struct {
        const char *name;
        std::function<void(TQxLayer &, QPainter &)> render;
        int edgeAlpha; // of the column the shadow reaches half-way into
    } cases[] = {
        {"engine render", [](TQxLayer &l, QPainter &p) { renderForEngine(l, p); }, 128},
        {"placed render", renderPlaced, 0}, // 12.5 rounds to 12: the shadow ends at x = 22
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(10, 10, 0xFFFFFFFF);
        // Stretched, as shadows are: the graphics service snaps unscaled images to whole pixels.
        layer.FShadowBmp = SolidBitmap(5, 5, 0xFF000000);
        layer.FShadowEnable = true;
        layer.FShadowOpacity = 100;
        layer.FWidth = 10;
        layer.FHeight = 10;
        layer.MoveTo(10, 10);
        layer.FShadowX = 2.5f;
        layer.FShadowY = 0;
        const QImage canvas = renderOnCanvas(layer, QSize(30, 30), c.render);
        EXPECT_EQ(canvas.pixel(15, 15), 0xFFFFFFFF);
        EXPECT_EQ(canvas.pixel(21, 15), 0xFF000000);
        EXPECT_NEAR(qAlpha(canvas.pixel(22, 15)), c.edgeAlpha, 2);
    }
}

TEST(LayerRender, HiddenLayerDrawsNothing)
{
    for (TWrapMode mode : {wmManual, wmTile}) {
        SCOPED_TRACE(int(mode));
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(10, 10, 0xFFFF0000);
        layer.FWidth = 10;
        layer.FHeight = 10;
        layer.SetWrapMode(mode);
        layer.UpdateUnitImage();
        layer.SetSelected(true);
        layer.FVisible = false;
        EXPECT_TRUE(IsTransparent(renderOnCanvas(layer, QSize(20, 20), [](TQxLayer &l, QPainter &p) { renderForEngine(l, p); })));
        EXPECT_TRUE(IsTransparent(renderOnCanvas(layer, QSize(20, 20), renderPlaced)));
    }
}

TEST(LayerRender, SelectedLayerDrawsHandlesBeyondTheClipAndRestoresIt)
{
    const QRect clip(12, 12, 26, 26);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        TQxImageLayer layer;
        layer.FBmp = SolidBitmap(4, 4, 0xFFFF0000);
        layer.FWidth = 30;
        layer.FHeight = 30;
        layer.MoveTo(10, 10);
        layer.SetSelected(selected);
        QImage canvas = EmptyCanvas(50, 50);
        QPainter painter(&canvas);
        painter.setClipRect(clip);
        layer.Render(painter, QPointF(0, 0));
        EXPECT_EQ(painter.clipBoundingRect(), QRectF(clip));
        painter.end();
        // Inside the north-west handle, which is centred on (10, 10) outside the clip.
        EXPECT_EQ(canvas.pixel(9, 9), selected ? 0xFFFFFFFFu : 0u);
        // The box outline on x = 10 between two handles, also outside the clip.
        EXPECT_EQ(qAlpha(canvas.pixel(10, 17)) > 0, selected);
        // The picture itself stays clipped.
        EXPECT_EQ(qAlpha(canvas.pixel(11, 17)), 0);
        EXPECT_EQ(canvas.pixel(25, 25), 0xFFFF0000u);
    }
}
