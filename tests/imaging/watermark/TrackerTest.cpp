/*
 * Tests a layer's tracker handles and how its box reacts to the pointer. placeBox gives each test
 * one known box whose handle centres are listed in kNodeCentres. Hit tests take the pointer turned
 * by the layer's rotation and give back the handle under it. Move and Resize change the box
 * position and size, and the axis and shadow offset follow.
 */
#include "imaging/watermark/TQxImageLayer.h"
#include "imaging/watermark/TQxTracker.h"

#include "LayerTestImages.h"

#include <gtest/gtest.h>

namespace {

// A layer box of 200 x 80 at (100, 50), axis at its centre (200, 90).
void placeBox(TQxLayer &layer)
{
    layer.FWidth = 200;
    layer.FHeight = 80;
    // The ratio is the box's own 200 / 80, so aspect-keeping resizes start from the shape already
    // on screen.
    layer.FRatio = 2.5f;
    layer.MoveTo(100, 50);
}

void expectPoint(QPointF actual, QPointF expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Each handle's centre on the unturned 200 x 80 box: the four corners and the four edge middles.
const struct NodeCentre {
    TTrackerNode node;
    QPointF centre;
} kNodeCentres[] = {
    {tnNW, {100, 50}}, {tnNC, {200, 50}},  {tnNE, {300, 50}},  {tnCW, {100, 90}},
    {tnCE, {300, 90}}, {tnSW, {100, 130}}, {tnSC, {200, 130}}, {tnSE, {300, 130}},
};

} // namespace

TEST(Tracker, HandlesAreCentredOnTheCornersAndEdgeMiddlesOfTheBox)
{
    TQxImageLayer layer;
    placeBox(layer);
    const TQxTracker &tracker = layer.FTracker;
    for (const NodeCentre &c : kNodeCentres) {
        SCOPED_TRACE(int(c.node));
        EXPECT_EQ(tracker.NodeRect(c.node), QRectF(c.centre.x() - 4, c.centre.y() - 4, 8, 8));
    }
    EXPECT_TRUE(tracker.NodeRect(tnNone).isNull());
    // The rotate handle is centred at (200, 22), 28 pixels above the middle of the top edge.
    EXPECT_EQ(tracker.RotateHandleRect(), QRectF(196, 18, 8, 8));
}

TEST(Tracker, CursorInNodeFindsTheHandleUnderTheTurnedPointer)
{
    for (double angle : {0.0, 90.0, 30.0}) {
        SCOPED_TRACE(angle);
        TQxImageLayer layer;
        placeBox(layer);
        layer.SetRotate(angle);
        const QPointF axis(200, 90);
        for (const NodeCentre &c : kNodeCentres) {
            SCOPED_TRACE(int(c.node));
            // The pointer sits 2 right of and 3 above the handle centre, inside the 8-pixel
            // square. It is then turned with the box, so a hit proves the tracker turns the
            // pointer back before testing.
            const QPointF drawn = TurnedAbout(c.centre + QPointF(2, -3), axis, angle);
            EXPECT_EQ(layer.CursorInTracker(float(drawn.x()), float(drawn.y())), c.node);
        }
        const QPointF rotateHandle = TurnedAbout(QPointF(200, 22), axis, angle);
        EXPECT_EQ(layer.CursorInTracker(float(rotateHandle.x()), float(rotateHandle.y())), tnRotate);
        // (150, 70) lies inside the box but away from every handle.
        const QPointF middle = TurnedAbout(QPointF(150, 70), axis, angle);
        EXPECT_EQ(layer.CursorInTracker(float(middle.x()), float(middle.y())), tnNone);
    }
}

TEST(Tracker, OverlappingHandlesResolveToTheRotateHandleThenTheLaterResizeHandle)
{
    TQxImageLayer layer;
    placeBox(layer);
    // Tall handles: the north-middle one reaches up into the rotate handle.
    layer.FTracker.FRectHeight = 40;
    // At height 40 the north-middle handle spans y 30 to 70 and covers (200, 50). The rotate
    // handle still wins while it is drawn.
    EXPECT_EQ(layer.CursorInTracker(200, 50), tnRotate);
    layer.FTracker.FDrawRotate = false;
    EXPECT_EQ(layer.CursorInTracker(200, 50), tnNC);

    // A box smaller than a handle: every handle covers its centre, the south-east one wins.
    layer.FWidth = 2;
    layer.FHeight = 2;
    layer.FTracker.FRectHeight = 8;
    // At 2 x 2 every handle's square covers (101, 51). The expected tnSE shows the last handle
    // checked takes the point.
    EXPECT_EQ(layer.CursorInTracker(101, 51), tnSE);
}

TEST(Tracker, WithoutParentThereAreNoHandles)
{
    const TQxTracker tracker;
    EXPECT_EQ(tracker.CursorInNode(0, 0), tnNone);
    EXPECT_TRUE(tracker.NodeRect(tnNW).isNull());
    EXPECT_TRUE(tracker.RotateHandleRect().isNull());
}

TEST(LayerInteraction, DragMovesBoxAndAxisByThePointerMovement)
{
    TQxImageLayer layer;
    placeBox(layer);
    layer.SetRotate(30);
    layer.FCursorOrigin = QPointF(10, 10);
    // The two moves are (5, -3) and (5, 13), each measured from the previous pointer position, so
    // the box moves (10, 10) in total. The axis moves by the same amount even though the box is
    // turned.
    layer.Move(15, 7);
    layer.Move(20, 20);
    EXPECT_FLOAT_EQ(layer.FX, 110);
    EXPECT_FLOAT_EQ(layer.FY, 60);
    EXPECT_EQ(layer.FAxis, QPointF(210, 100));
    EXPECT_EQ(layer.FCursorOrigin, QPointF(20, 20));

    layer.MoveTo(0, 0);
    EXPECT_EQ(layer.FAxis, QPointF(100, 40));
}

TEST(LayerInteraction, HandleDragMovesItsEdgesAndKeepsTheOppositeOnes)
{
    // Box 200 x 100 at (100, 100), minimum 2 x 1. With aspect, the larger change wins: (400, 220)
    // gives width 300, so height is 300 / 2 = 150. Pulling an edge with aspect on grows the other
    // side equally about its middle, so 150 - 62.5 = 87.5. Clamped sides keep the opposite edge,
    // so the bottom stays at 200 and y becomes 199.
    const struct {
        const char *name;
        TTrackerNode node;
        bool aspect;
        QPointF pointer;
        float x, y, width, height;
    } cases[] = {
        {"corner, width changed more", tnSE, true, {400, 220}, 100, 100, 300, 150},
        {"corner, height changed more", tnSE, true, {310, 250}, 100, 100, 300, 150},
        {"north-west corner keeps the south-east one", tnNW, true, {50, 100}, 50, 75, 250, 125},
        {"edge drags the other side about its middle", tnCE, true, {350, 0}, 100, 87.5f, 250, 125},
        {"edge without aspect", tnSC, false, {0, 250}, 100, 100, 200, 150},
        {"west edge without aspect", tnCW, false, {150, 0}, 150, 100, 150, 100},
        {"pulled through the opposite corner stops at the minimum", tnSE, true, {0, 0}, 100, 100, 2, 1},
        {"each side stops at its minimum", tnNE, false, {50, 300}, 100, 199, 2, 1},
        {"rotate handle", tnRotate, true, {500, 500}, 100, 100, 200, 100},
        {"no handle", tnNone, true, {500, 500}, 100, 100, 200, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        layer.FWidth = 200;
        layer.FHeight = 100;
        layer.FRatio = 2;
        layer.FMinWidth = 2;
        layer.FMinHeight = 1;
        layer.FAspectRatio = c.aspect;
        layer.MoveTo(100, 100);
        layer.SetShadowDistance(10);
        layer.Resize(c.node, float(c.pointer.x()), float(c.pointer.y()));
        EXPECT_FLOAT_EQ(layer.FX, c.x);
        EXPECT_FLOAT_EQ(layer.FY, c.y);
        EXPECT_FLOAT_EQ(layer.FWidth, c.width);
        EXPECT_FLOAT_EQ(layer.FHeight, c.height);
        expectPoint(layer.FAxis, QPointF(c.x + c.width / 2, c.y + c.height / 2));
        // The shadow offset is worked out again from the smaller side of the new box.
        EXPECT_FLOAT_EQ(layer.FShadowX, std::min(c.width, c.height) / 10);
    }
}

TEST(LayerInteraction, HandleDragOnATurnedBoxFollowsThePointerAndKeepsTheAxisInPlaceOnTheBox)
{
    TQxImageLayer layer;
    layer.FWidth = 200;
    layer.FHeight = 100;
    layer.FRatio = 2;
    layer.FAspectRatio = false;
    layer.MoveTo(100, 100);
    // The axis sits at offset (50, 25), a quarter of the 200 x 100 box, not at its centre.
    layer.FAxis = QPointF(150, 125); // a quarter into the box
    layer.SetRotate(90);
    const QPointF drawnNW = TurnedAbout(QPointF(100, 100), layer.FAxis, 90);
    // The pointer where the unturned frame has (350, 210): a 250 x 110 box.
    const QPointF pointer = TurnedAbout(QPointF(350, 210), layer.FAxis, 90);

    layer.Resize(tnSE, float(pointer.x()), float(pointer.y()));

    EXPECT_FLOAT_EQ(layer.FWidth, 250);
    EXPECT_FLOAT_EQ(layer.FHeight, 110);
    // The axis keeps its fraction of the box: 250 / 4 = 62.5 and 110 / 4 = 27.5. The drawn
    // north-west corner stays put, and the drawn south-east corner ends under the pointer.
    expectPoint(layer.FAxis - QPointF(layer.FX, layer.FY), QPointF(62.5, 27.5));
    expectPoint(TurnedAbout(QPointF(layer.FX, layer.FY), layer.FAxis, 90), drawnNW);
    expectPoint(TurnedAbout(QPointF(layer.FX + 250, layer.FY + 110), layer.FAxis, 90), pointer);
}
