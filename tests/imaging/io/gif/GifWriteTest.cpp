// Writing GIF files, single and animated, checked with ImageMagick and read back with our reader.
#include "imaging/io/Codecs.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The frames are not coalesced, so each one keeps its stored delay, disposal and interlace flag
// for the checks.
std::vector<Magick::Image> magickFrames(const QByteArray &data)
{
    Magick::InitializeMagick(nullptr);
    std::vector<Magick::Image> frames;
    try {
        Magick::readImages(&frames, Magick::Blob(data.constData(), std::size_t(data.size())));
    } catch (const std::exception &e) {
        ADD_FAILURE() << "ImageMagick: " << e.what();
    }
    return frames;
}

// EXPECT rather than ASSERT is used because gtest's ASSERT macros can only appear in functions
// returning void.
QByteArray writeSingle(const QImage &bitmap, const GifWriteParams &params = {})
{
    WorkImage image;
    image.Bitmap = bitmap;
    image.Params.Gif = params;
    MemorySink sink;
    IOContext context;
    const IOResult result = GifCodec().write(image, sink, context);
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    return sink.bytes();
}

WorkImage readBack(const QByteArray &data, int index = 0)
{
    WorkImage image;
    ReadOptions options;
    options.ImageIndex = index;
    IOContext context;
    const IOResult result = GifCodec().read(data, options, image, context);
    // readBack is meant for files the writer produced, so a warning on reading them counts as a
    // failure.
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();
    return image;
}

// An Indexed8 picture of `colors` entries, every entry used, in bands and noise.
QImage palettePicture(int width, int height, int colors)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colors; ++i)
        table.append(qRgb((i * 37) & 0xFF, (i * 91 + 13) & 0xFF, 255 - i * 255 / std::max(1, colors - 1)));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 13 + (x * y) % 5) % colors);
    return image;
}

QImage opaque(const QImage &image)
{
    // The RGB32 step discards alpha and makes every pixel opaque; the ARGB32 step gives the format
    // the comparisons use.
    return image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(GifWrite, PaletteImagesRoundTripExactly)
{
    for (const int colors : {2, 16, 256}) {
        SCOPED_TRACE(colors);
        const QImage picture = palettePicture(37, 23, colors);
        const QByteArray gif = writeSingle(picture);
        ASSERT_TRUE(gif.startsWith("GIF89a"));
        // Only animations carry the loop extension, so a single frame must not contain it.
        EXPECT_FALSE(gif.contains("NETSCAPE2.0")) << "a single frame has no loop extension";

        const IndependentImage magick = ReadWithImageMagick(gif);
        ASSERT_TRUE(magick.ok) << magick.error.toStdString();
        // Palette pictures must survive exactly, in ImageMagick and in our own reader.
        EXPECT_EQ(MaxChannelDifference(magick.pixels, opaque(picture)), 0);
        EXPECT_EQ(MaxChannelDifference(readBack(gif).Bitmap, opaque(picture)), 0);
    }
}

TEST(GifWrite, MonoImagesKeepTheirTwoColours)
{
    QImage mono(19, 9, QImage::Format_Mono);
    mono.setColorTable({qRgb(200, 0, 0), qRgb(0, 0, 90)});
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, (x + y) % 3 == 0);
    const QByteArray gif = writeSingle(mono);
    EXPECT_EQ(MaxChannelDifference(readBack(gif).Bitmap, opaque(mono)), 0);
    EXPECT_EQ(MaxChannelDifference(ReadWithImageMagick(gif).pixels, opaque(mono)), 0);
}

TEST(GifWrite, TrueColourIsReducedToAClosePalette)
{
    for (const auto format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(int(format));
        const QImage picture = TestPattern(64, 48, format);
        const QByteArray gif = writeSingle(picture);
        const IndependentImage magick = ReadWithImageMagick(gif);
        ASSERT_TRUE(magick.ok) << magick.error.toStdString();
        EXPECT_EQ(magick.pixels.size(), picture.size());
        // A reduced palette may shift colours, so ImageMagick's decode only has to be close on
        // average.
        EXPECT_LT(MeanChannelDifference(magick.pixels, opaque(picture)), 20.0);
        // Both decoders must agree exactly on the written file, so our reader adds no error of its
        // own.
        EXPECT_EQ(MaxChannelDifference(readBack(gif).Bitmap, magick.pixels), 0);
    }
}

// Alpha below 128 becomes the transparent index; the rest stays opaque. The Indexed8 case has a
// full 256-entry table with transparent entries, the true-colour cases need an entry reserved.
TEST(GifWrite, LowAlphaBecomesTransparent)
{
    QImage ramp(64, 8, QImage::Format_ARGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgba(x * 4, 255 - x * 4, y * 30, x * 4));
    QImage indexed = palettePicture(40, 10, 256);
    QList<QRgb> table = indexed.colorTable();
    // Entry 5 is fully transparent and entry 200 has alpha 100; both are below 128, so both must
    // come out transparent.
    table[5] = qRgba(1, 2, 3, 0);
    table[200] = qRgba(9, 9, 9, 100);
    indexed.setColorTable(table);

    // Every grey level, one in seven pixels transparent: a reduction that fills all 256 entries
    // must still find one for transparency.
    QImage greys(256, 16, QImage::Format_ARGB32);
    for (int y = 0; y < greys.height(); ++y)
        for (int x = 0; x < greys.width(); ++x)
            greys.setPixel(x, y, qRgba(x, x, x, (x + y) % 7 == 0 ? 0 : 255));

    for (const QImage &picture : {TestPattern(64, 48, QImage::Format_ARGB32), ramp, greys, indexed}) {
        SCOPED_TRACE(picture.width());
        const QByteArray gif = writeSingle(picture);
        const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
        const IndependentImage magick = ReadWithImageMagick(gif);
        ASSERT_TRUE(magick.ok) << magick.error.toStdString();
        const WorkImage ours = readBack(gif);
        ASSERT_EQ(ours.Bitmap.format(), QImage::Format_ARGB32);
        int wrong = 0;
        double colourError = 0;
        int opaquePixels = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb want = source.pixel(x, y);
                const bool shown = qAlpha(want) >= 128;
                // Alpha must be exactly 255 or 0 in both decoders: the file holds only a
                // transparent index, with no partial alpha.
                wrong += qAlpha(magick.pixels.pixel(x, y)) != (shown ? 255 : 0);
                wrong += qAlpha(ours.Bitmap.pixel(x, y)) != (shown ? 255 : 0);
                if (shown) {
                    const QRgb got = ours.Bitmap.pixel(x, y);
                    colourError += std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                                   std::abs(qBlue(got) - qBlue(want));
                    ++opaquePixels;
                }
            }
        EXPECT_EQ(wrong, 0);
        // The mean is taken per channel, over opaque pixels only.
        EXPECT_LT(colourError / (3.0 * opaquePixels), 20.0) << "the opaque pixels keep their colours";
    }
    // The palette image keeps every opaque colour exactly.
    const WorkImage ours = readBack(writeSingle(indexed));
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            if (const QRgb want = indexed.pixel(x, y); qAlpha(want) >= 128) {
                ASSERT_EQ(ours.Bitmap.pixel(x, y), want) << x << "," << y;
            }
}

TEST(GifWrite, WriteParametersReachTheFile)
{
    struct Case {
        int delay;
        int action;
        bool interlaced;
    };
    // Each case pairs a delay with a disposal action and an interlace flag. The disposal check
    // below compares the action constants directly with ImageMagick's disposal numbers.
    const Case cases[] = {{0, gifUnspecified, false}, {15, gifNone, true}, {10, gifRestoreBackground, false},
                          {250, gifRestorePrevious, true}};
    // Tall enough that all four interlace passes hold rows.
    const QImage picture = palettePicture(20, 33, 16);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delay);
        // The brace order here sets action, then delay, then interlacing.
        const QByteArray gif = writeSingle(picture, {c.action, c.delay, c.interlaced});
        const std::vector<Magick::Image> frames = magickFrames(gif);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(int(frames[0].animationDelay()), c.delay);
        EXPECT_EQ(int(frames[0].gifDisposeMethod()), c.action);
        EXPECT_EQ(frames[0].interlaceType() != Magick::NoInterlace, c.interlaced);
        const WorkImage ours = readBack(gif);
        EXPECT_EQ(ours.Params.GifDelayTime, c.delay);
        // Interlacing must only reorder rows in the file; the decoded picture must be unchanged.
        EXPECT_EQ(MaxChannelDifference(ours.Bitmap, opaque(picture)), 0);
    }
}

// Three frames: the second is larger than the first and grows the screen, whole; the third is
// smaller and leaves the rest of the screen as the disposal of the second left it.
TEST(GifWrite, AnimatedDocumentHoldsEveryFrameWithItsOwnParameters)
{
    struct Frame {
        QImage picture;
        GifWriteParams params;
    };
    const std::vector<Frame> frames = {
        {palettePicture(30, 20, 4), {gifNone, 10, false}},
        {palettePicture(40, 25, 256), {gifRestoreBackground, 25, true}},
        {palettePicture(10, 8, 16), {gifRestorePrevious, 7, false}},
    };
    MemorySink sink;
    IOContext context;
    // Frames are added one at a time and only written as a file by finish, which must be called
    // after the last addPage.
    std::unique_ptr<DocumentWriter> document = GifCodec().createDocument(sink, IOParams{});
    ASSERT_TRUE(document);
    for (const Frame &frame : frames) {
        WorkImage image;
        image.Bitmap = frame.picture;
        image.Params.Gif = frame.params;
        ASSERT_TRUE(document->addPage(image, context).ok());
    }
    ASSERT_TRUE(document->finish(context).ok());
    const QByteArray gif = sink.bytes();
    EXPECT_TRUE(gif.contains("NETSCAPE2.0"));

    const std::vector<Magick::Image> magick = magickFrames(gif);
    ASSERT_EQ(magick.size(), frames.size());
    // An iteration count of 0 in the loop extension means the animation repeats forever.
    EXPECT_EQ(magick[0].animationIterations(), 0u) << "loops forever";
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(int(magick[k].animationDelay()), frames[k].params.DelayTime);
        EXPECT_EQ(int(magick[k].gifDisposeMethod()), frames[k].params.Action);
        EXPECT_EQ(magick[k].interlaceType() != Magick::NoInterlace, frames[k].params.Interlaced);
    }

    // The screen covers the largest frame. Frame 0 leaves the rest of it clear; frame 1 fills
    // it; frame 2 stands on the screen frame 1's disposal cleared.
    const QSize screen(40, 25);
    // Places a frame at the top-left of a transparent 40 × 25 screen, which is what a smaller
    // frame shows when nothing else has drawn.
    const auto onClearScreen = [&](const QImage &frame) {
        QImage shown(screen, QImage::Format_ARGB32);
        shown.fill(Qt::transparent);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                shown.setPixel(x, y, frame.pixel(x, y));
        return shown;
    };
    // Frame 2 is used without opaque() because an Indexed8 pixel() already returns an opaque
    // colour from its table.
    const QImage expected[] = {onClearScreen(opaque(frames[0].picture)), opaque(frames[1].picture),
                               onClearScreen(frames[2].picture)};
    for (int k = 0; k < 3; ++k) {
        const WorkImage ours = readBack(gif, k);
        EXPECT_EQ(ours.Params.ImageCount, 3);
        EXPECT_EQ(ours.Params.GifDelayTime, frames[std::size_t(k)].params.DelayTime);
        EXPECT_EQ(MaxChannelDifference(ours.Bitmap, expected[k]), 0) << "frame " << k;
    }
}

TEST(GifWrite, AbortedFrameLeavesTheDocumentWithTheFramesBefore)
{
    MemorySink sink;
    std::unique_ptr<DocumentWriter> document = GifCodec().createDocument(sink, IOParams{});
    WorkImage image;
    // The picture is 16 × 64, so the 50 % progress point falls inside writing the second frame.
    image.Bitmap = palettePicture(16, 64, 8);
    IOContext context;
    ASSERT_TRUE(document->addPage(image, context).ok());
    IOContext aborting([&](int percent) {
        if (percent >= 50)
            aborting.abort();
    });
    // The aborted second frame must not be written, and the document must stay usable afterwards.
    EXPECT_EQ(document->addPage(image, aborting).status, IOStatus::Aborted);
    ASSERT_TRUE(document->finish(context).ok());
    // Only the first frame was completed, so ImageMagick sees a single frame.
    EXPECT_EQ(magickFrames(sink.bytes()).size(), 1u);
    EXPECT_EQ(MaxChannelDifference(readBack(sink.bytes()).Bitmap, opaque(image.Bitmap)), 0);

    MemorySink single;
    IOContext stop;
    // Aborting before the write starts must also stop a single-frame write.
    stop.abort();
    EXPECT_EQ(GifCodec().write(image, single, stop).status, IOStatus::Aborted);
}

TEST(GifWrite, DocumentWithoutFramesAndEmptyPicturesFail)
{
    MemorySink sink;
    IOContext context;
    std::unique_ptr<DocumentWriter> document = GifCodec().createDocument(sink, IOParams{});
    // An empty picture is refused as a page, and a document finished with no pages fails.
    EXPECT_EQ(document->addPage(WorkImage{}, context).status, IOStatus::Failed);
    EXPECT_EQ(document->finish(context).status, IOStatus::Failed);
    EXPECT_EQ(GifCodec().write(WorkImage{}, sink, context).status, IOStatus::Failed);
}

// A frame whose LZW data is damaged is salvaged, and the frame after it, found by its own
// position in the file, still reads whole.
TEST(GifRead, DamagedFrameDoesNotSpoilTheNextOne)
{
    MemorySink sink;
    IOContext context;
    std::unique_ptr<DocumentWriter> document = GifCodec().createDocument(sink, IOParams{});
    const QImage first = palettePicture(24, 24, 256);
    const QImage second = palettePicture(24, 24, 4).mirrored(true, false);
    for (const QImage &picture : {first, second}) {
        WorkImage image;
        image.Bitmap = picture;
        image.Params.Gif.Action = gifNone;
        ASSERT_TRUE(document->addPage(image, context).ok());
    }
    ASSERT_TRUE(document->finish(context).ok());
    QByteArray gif = sink.bytes();
    // Clear codes everywhere in the first frame's data: the second descriptor follows the
    // second graphic control extension (the first follows the loop extension).
    const qsizetype secondFrame = gif.indexOf("\x21\xF9", gif.indexOf("\x21\xF9") + 1);
    ASSERT_GT(secondFrame, 0);
    // This skips from the first 0x2C, assumed to be the image descriptor, over its 10 bytes, a
    // 256-entry local table of 3 bytes each, and the one-byte LZW code size, reaching the first
    // data sub-block. The first picture has 256 colours.
    const qsizetype firstData = gif.indexOf('\x2C') + 10 + 3 * 256 + 1;
    // Bytes 40 to 119 of that data are overwritten: past the first sub-block length and well
    // before the second frame, so only the first frame's codes are damaged.
    for (qsizetype i = firstData + 40; i < firstData + 120; ++i)
        gif[i] = char(0xFF);

    WorkImage damaged;
    ReadOptions options;
    IOContext readContext;
    IOResult result = GifCodec().read(gif, options, damaged, readContext);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // The damaged first frame must still load, with a warning.
    EXPECT_FALSE(result.warning.isEmpty());
    options.ImageIndex = 1;
    WorkImage next;
    result = GifCodec().read(gif, options, next, readContext);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // The second frame has its own data, and gifNone disposal means it does not depend on the
    // damaged frame wherever it covers, so it must match exactly.
    EXPECT_EQ(MaxChannelDifference(next.Bitmap, opaque(second)), 0);
}

// An XMP packet stored the usual way (raw, ended by the 257-byte trailer that steers sub-block
// readers to the terminator) is delivered without the trailer.
TEST(GifRead, XmpPacketIsDelivered)
{
    QByteArray gif = writeSingle(palettePicture(8, 8, 4));
    const QByteArray packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                              "<rdf:RDF/></x:xmpmeta><?xpacket end='w'?>";
    // The 14 leading bytes are the extension and label bytes, the length 11, and the 11-character
    // application identifier. The packet follows raw, then 0x01 and the descending run below.
    QByteArray extension = QByteArray("\x21\xFF\x0BXMP DataXMP", 14) + packet + '\x01';
    // The byte 0x01 and this run from 255 down to 0 make the 257-byte trailer; the NUL after them
    // ends the extension.
    for (int i = 255; i >= 0; --i)
        extension += char(i);
    extension += '\0';
    // Offset 13 is just past the signature and screen descriptor. Inserting there relies on the
    // written file having no global table in between.
    gif.insert(13, extension); // after the header and screen descriptor; frames carry local tables
    WorkImage image = readBack(gif);
    // The reader must strip the trailer and deliver exactly the packet text.
    EXPECT_EQ(image.Params.Xmp, packet);
    EXPECT_EQ(MaxChannelDifference(image.Bitmap, opaque(palettePicture(8, 8, 4))), 0);
    EXPECT_TRUE(ReadWithImageMagick(gif).ok) << "the hand-made file is a valid GIF";
}
