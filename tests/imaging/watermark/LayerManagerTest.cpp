/*
 * Checks TQxLayerManager, which keeps an ordered list of layers and a current index. Covered are
 * where AddLayer inserts each layer type, how adding, removing and selecting move the current
 * index and the selection marks, hit-testing by SelectLayer, and that Render draws in list order.
 * The helpers read state through LayerAt(i)->Layer(), and addBox places a one-colour image layer
 * in a given box.
 */
#include "imaging/watermark/TQxLayerManager.h"

#include "imaging/watermark/TQxImageLayer.h"
#include "imaging/watermark/TQxTextLayer.h"

#include "LayerTestImages.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

namespace {

// The layer types in list order, read from the entries LayerAt returns.
std::vector<TLayerType> typesOf(const TQxLayerManager &manager)
{
    std::vector<TLayerType> types;
    for (qint32 i = 0; i < manager.Count(); ++i)
        types.push_back(manager.LayerAt(i)->LayerType());
    return types;
}

// Which layers carry the selection mark, in list order.
std::vector<bool> selectionMarks(const TQxLayerManager &manager)
{
    std::vector<bool> marks;
    for (qint32 i = 0; i < manager.Count(); ++i)
        marks.push_back(manager.LayerAt(i)->Layer()->FSelected);
    return marks;
}

// Dereferences without a check; every call here passes an index that exists.
TQxLayer &layerAt(const TQxLayerManager &manager, qint32 index)
{
    return *manager.LayerAt(index)->Layer();
}

// An image layer holding a one-colour picture in the box (x, y, width, height).
qint32 addBox(TQxLayerManager &manager, float x, float y, float width, float height, QRgb color = 0xFF000000)
{
    // AddLayer returns where the new layer went, which for an image layer can be below existing
    // text layers.
    const qint32 index = manager.AddLayer(ltImage);
    TQxLayer &layer = layerAt(manager, index);
    // A 4 x 4 bitmap drawn stretched to the box given by FWidth and FHeight.
    layer.FBmp = SolidBitmap(4, 4, color);
    layer.FWidth = width;
    layer.FHeight = height;
    layer.MoveTo(x, y);
    return index;
}

} // namespace

// Image layers go in just before the first text layer, while text layers go at the end. Text goes
// to 0; an image then goes to 0 and pushes the text to 1. The next text goes to 2, and the last
// image goes to 1.
TEST(LayerManager, ImageLayersGoBelowTheFirstTextLayer)
{
    TQxLayerManager manager;
    EXPECT_EQ(manager.AddLayer(ltText), 0);
    EXPECT_EQ(manager.AddLayer(ltImage), 0);
    EXPECT_EQ(typesOf(manager), (std::vector<TLayerType>{ltImage, ltText}));
    EXPECT_EQ(manager.AddLayer(ltText), 2);
    EXPECT_EQ(manager.AddLayer(ltImage), 1);
    EXPECT_EQ(typesOf(manager), (std::vector<TLayerType>{ltImage, ltImage, ltText, ltText}));
    EXPECT_NE(dynamic_cast<TQxImageLayer *>(manager.LayerAt(1)->Layer()), nullptr);
    EXPECT_NE(dynamic_cast<TQxTextLayer *>(manager.LayerAt(3)->Layer()), nullptr);
}

// The image layer added last went to index 0, and it alone is marked. SetCurrentLayer moves the
// single mark, and Deselection clears the current index to -1 along with every mark.
TEST(LayerManager, NewLayerBecomesTheOnlySelectedCurrentLayer)
{
    TQxLayerManager manager;
    manager.AddLayer(ltText);
    manager.AddLayer(ltImage);
    EXPECT_EQ(manager.CurrentLayer(), 0);
    EXPECT_EQ(manager.CurrentLayerObject(), manager.LayerAt(0));
    EXPECT_EQ(selectionMarks(manager), (std::vector<bool>{true, false}));
    manager.SetCurrentLayer(1);
    EXPECT_EQ(selectionMarks(manager), (std::vector<bool>{false, true}));
    manager.Deselection();
    EXPECT_EQ(manager.CurrentLayer(), -1);
    EXPECT_EQ(manager.CurrentLayerObject(), nullptr);
    EXPECT_EQ(selectionMarks(manager), (std::vector<bool>{false, false}));
}

// ltNone creates nothing and returns -1, yet it still clears the current index and the earlier
// layer's mark.
TEST(LayerManager, AddingLtNoneAddsNothingAndLeavesNoCurrentLayer)
{
    TQxLayerManager manager;
    manager.AddLayer(ltImage);
    EXPECT_EQ(manager.AddLayer(ltNone), -1);
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.CurrentLayer(), -1);
    EXPECT_FALSE(layerAt(manager, 0).FSelected);
}

// Layer 1 is current. Removing layer 0 leaves the index at 1, which now holds what was layer 2.
// Removing the current layer then resets the index to -1 and clears its mark.
TEST(LayerManager, RemovingTheCurrentLayerLeavesNoneRemovingAnotherKeepsTheIndex)
{
    TQxLayerManager manager;
    manager.AddLayer(ltImage);
    manager.AddLayer(ltImage);
    manager.AddLayer(ltImage);
    TQxLayer *top = manager.LayerAt(2)->Layer();

    manager.SetCurrentLayer(1);
    manager.RemoveLayer(0);
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.CurrentLayer(), 1); // a position: it now names the former top layer
    EXPECT_EQ(manager.LayerAt(1)->Layer(), top);

    manager.RemoveLayer(1);
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.CurrentLayer(), -1);
    EXPECT_EQ(selectionMarks(manager), (std::vector<bool>{false}));
}

// Removing at -1, at the count, or far past it changes nothing, and LayerAt gives nullptr there.
TEST(LayerManager, OutOfRangeIndicesAreIgnored)
{
    TQxLayerManager manager;
    manager.AddLayer(ltImage);
    manager.AddLayer(ltText);
    for (qint32 index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        manager.RemoveLayer(index);
        EXPECT_EQ(manager.Count(), 2);
        EXPECT_EQ(manager.LayerAt(index), nullptr);
    }
    // No current layer: removing the selected one removes nothing.
    manager.Deselection();
    manager.RemoveSelectedLayer();
    EXPECT_EQ(manager.Count(), 2);
    manager.SetCurrentLayer(5);
    EXPECT_EQ(manager.CurrentLayerObject(), nullptr);
    EXPECT_EQ(manager.SelectedLayerObject(), nullptr);
}

// The second image went to index 1, below the text, and is current. RemoveSelectedLayer removes it
// and leaves no current layer. RemoveAllLayer empties the list and also resets the index.
TEST(LayerManager, RemoveSelectedAndRemoveAll)
{
    TQxLayerManager manager;
    manager.AddLayer(ltImage);
    manager.AddLayer(ltText);
    manager.AddLayer(ltImage); // current, at index 1
    manager.RemoveSelectedLayer();
    EXPECT_EQ(typesOf(manager), (std::vector<TLayerType>{ltImage, ltText}));
    EXPECT_EQ(manager.CurrentLayer(), -1);
    manager.SetCurrentLayer(1);
    manager.RemoveAllLayer();
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(manager.CurrentLayer(), -1);
}

// The boxes cover 10..80 and 50..110, each including its left and top edges but not its right and
// bottom. Where they overlap, the higher index wins. With the upper layer tiled, (60, 60) falls
// through to the lower box, and only the picked layer gets the mark.
TEST(LayerManager, SelectLayerPicksTheTopmostSelectableLayerUnderThePointer)
{
    const struct {
        const char *name;
        bool upperTiled;
        QPoint pointer;
        qint32 expected;
    } cases[] = {
        {"overlap picks the upper", false, {60, 60}, 1},
        {"only the lower there", false, {20, 20}, 0},
        {"nothing there", false, {5, 5}, -1},
        {"left and top edges are inside", false, {50, 50}, 1},
        {"right edge of the upper is outside", false, {110, 60}, -1},
        {"bottom edge of the lower is outside", false, {20, 80}, -1},
        {"tiled layers are never selectable", true, {60, 60}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxLayerManager manager;
        addBox(manager, 10, 10, 70, 70); // 10..80
        addBox(manager, 50, 50, 60, 60); // 50..110
        if (c.upperTiled)
            layerAt(manager, 1).SetWrapMode(wmTile);
        manager.SelectLayer(c.pointer.x(), c.pointer.y());
        EXPECT_EQ(manager.CurrentLayer(), c.expected);
        for (qint32 i = 0; i < 2; ++i)
            EXPECT_EQ(layerAt(manager, i).FSelected, i == c.expected) << i;
    }
}

// CurrentLayer still reports the tiled layer, but SelectedLayerObject no longer returns it.
TEST(LayerManager, SelectedLayerObjectIsNoneForATiledCurrentLayer)
{
    TQxLayerManager manager;
    manager.AddLayer(ltImage);
    EXPECT_EQ(manager.SelectedLayerObject(), manager.LayerAt(0));
    layerAt(manager, 0).SetWrapMode(wmTile);
    EXPECT_EQ(manager.CurrentLayer(), 0);
    EXPECT_EQ(manager.SelectedLayerObject(), nullptr);
}

// Red is added first and blue second; the overlap at (15, 15) must show blue. Deselection keeps
// selection handles from being drawn over the checked pixels, and both Render overloads must give
// the same picture.
TEST(LayerManager, RendersTheLayersInListOrder)
{
    TQxLayerManager manager;
    addBox(manager, 0, 0, 20, 20, 0xFFFF0000);
    addBox(manager, 10, 10, 20, 20, 0xFF0000FF);
    manager.Deselection();
    for (bool withOrigin : {false, true}) {
        SCOPED_TRACE(withOrigin);
        QImage canvas = EmptyCanvas(40, 40);
        {
            QPainter painter(&canvas);
            if (withOrigin)
                manager.Render(painter, QPointF(0, 0));
            else
                manager.Render(painter);
        }
        EXPECT_EQ(canvas.pixel(5, 5), 0xFFFF0000u);
        EXPECT_EQ(canvas.pixel(15, 15), 0xFF0000FFu); // the later layer lies on top
        EXPECT_EQ(canvas.pixel(25, 25), 0xFF0000FFu);
        EXPECT_EQ(qAlpha(canvas.pixel(35, 5)), 0);
    }
}
