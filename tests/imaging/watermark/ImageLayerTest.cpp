/*
 * Checks how TQxImageLayer::UpdateSrcFile turns a file on disk into the layer's bitmap. It covers
 * reduction to the box set by SetThumbSize, the size, ratio and minimum-size fields it fills in,
 * and what a missing or unreadable file leaves behind. Each test writes its pictures into a
 * QTemporaryDir with writeGreyPng and reads the layer's public fields directly. renderLayer draws
 * the layer onto a blank 120 x 120 canvas so IsTransparent can tell whether anything was drawn.
 */
#include "imaging/watermark/TQxImageLayer.h"

#include "LayerTestImages.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

namespace {

// The one level every written pixel has; the centre-pixel check expects it back as opaque grey
// after the layer converts the bitmap.
constexpr int kGrey = 200;

// A one-colour grey PNG: small on disk and quick to write even at 8000 x 4000.
QString writeGreyPng(const QTemporaryDir &dir, int width, int height)
{
    // The size is in the name so that every case in one directory writes its own file.
    const QString path = dir.filePath(QStringLiteral("picture-%1x%2.png").arg(width).arg(height));
    QImage picture(width, height, QImage::Format_Grayscale8);
    picture.fill(QColor(kGrey, kGrey, kGrey));
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    return path;
}

QImage renderLayer(TQxLayer &layer)
{
    QImage canvas = EmptyCanvas(120, 120);
    QPainter painter(&canvas);
    layer.Render(painter, QPointF(0, 0));
    return canvas;
}

} // namespace

TEST(ImageLayer, LoadsThePictureReducedToTheThumbSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 8000 x 4000 in a 6000 x 6000 box scales by 0.75 to 6000 x 3000. For 7000 x 3500 the expected
    // 5999 x 2999 shows each side landing just under a whole number and being cut down. Pictures
    // already within the box keep their size.
    const struct {
        int width, height;
        QSize expected;
    } cases[] = {
        {8000, 4000, {6000, 3000}},
        {7000, 3500, {5999, 2999}}, // the fitting scale truncates
        {5999, 5999, {5999, 5999}},
        {6000, 10, {6000, 10}},     // at the limit: redrawn at its own size
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        const QString path = writeGreyPng(dir, c.width, c.height);
        TQxImageLayer layer;
        layer.SetThumbSize(6000, 6000);
        ASSERT_TRUE(layer.UpdateSrcFile(path));
        EXPECT_EQ(layer.FSrcFile, path);
        EXPECT_EQ(layer.FBmp.size(), c.expected);
        // The file is Grayscale8, so this checks that every loaded bitmap is converted to
        // premultiplied ARGB32.
        EXPECT_EQ(layer.FBmp.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(layer.FBmp.pixel(c.expected.width() / 2, c.expected.height() / 2), qRgb(kGrey, kGrey, kGrey));
        // The box takes the reduced bitmap's size, and the ratio is width over height, e.g. 6000 /
        // 3000 = 2.
        EXPECT_FLOAT_EQ(layer.FWidth, c.expected.width());
        EXPECT_FLOAT_EQ(layer.FHeight, c.expected.height());
        EXPECT_FLOAT_EQ(layer.FRatio, float(c.expected.width()) / float(c.expected.height()));
    }
}

// A ratio of 3 gives a 3 x 1 minimum and a ratio of 1/4 gives 1 x 4: the shorter side is one and
// the longer follows the ratio. Loading again on the same layer replaces the earlier values.
TEST(ImageLayer, LoadingSetsTheMinimumSizeFromTheRatio)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TQxImageLayer layer;
    ASSERT_TRUE(layer.UpdateSrcFile(writeGreyPng(dir, 300, 100)));
    EXPECT_FLOAT_EQ(layer.FMinWidth, 3);
    EXPECT_FLOAT_EQ(layer.FMinHeight, 1);
    ASSERT_TRUE(layer.UpdateSrcFile(writeGreyPng(dir, 100, 400)));
    EXPECT_FLOAT_EQ(layer.FMinWidth, 1);
    EXPECT_FLOAT_EQ(layer.FMinHeight, 4);
}

// Each of these fails. Whether the path is absent, undecodable, zero bytes long or a directory,
// the layer ends up with a null bitmap and renders nothing.
TEST(ImageLayer, MissingOrUnreadableFileLeavesNoBitmapAndDrawsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
    WriteTestFile(garbage, QByteArray("\x89PNG this is not a picture at all", 33));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    WriteTestFile(empty, QByteArray());
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.png"))},
        {"garbage bytes", garbage},
        {"empty", empty},
        {"a folder", dir.path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQxImageLayer layer;
        EXPECT_FALSE(layer.UpdateSrcFile(c.path));
        EXPECT_TRUE(layer.FBmp.isNull());
        EXPECT_TRUE(IsTransparent(renderLayer(layer)));
    }
}

// The two failures differ. A path that does not exist returns true and keeps the earlier path and
// bitmap, while an existing file that will not decode returns false and drops the bitmap.
TEST(ImageLayer, MissingFileKeepsTheEarlierPictureUnreadableOneDropsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = writeGreyPng(dir, 40, 20);
    const QString garbage = dir.filePath(QStringLiteral("garbage.jpg"));
    // Sixty-four identical bytes under a .jpg name: present on disk but not a picture.
    WriteTestFile(garbage, QByteArray(64, '\x5A'));
    TQxImageLayer layer;
    ASSERT_TRUE(layer.UpdateSrcFile(good));

    EXPECT_TRUE(layer.UpdateSrcFile(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(layer.FSrcFile, good);
    EXPECT_EQ(layer.FBmp.size(), QSize(40, 20));
    EXPECT_FALSE(IsTransparent(renderLayer(layer)));

    EXPECT_FALSE(layer.UpdateSrcFile(garbage));
    EXPECT_TRUE(layer.FBmp.isNull());
    EXPECT_TRUE(IsTransparent(renderLayer(layer)));
}
