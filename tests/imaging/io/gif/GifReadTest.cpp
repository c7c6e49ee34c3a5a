// Reading GIF files: frames composited as a viewer shows them, checked against the expected
// frames of the peterdn suite (decoded by ImageMagick), the corner cases of the wuffs and image-rs
// sets, and hand-made damaged files.
#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <optional>

namespace {

// Each call builds fresh ReadOptions and IOContext, so every frame index is read from the bytes
// alone with no state carried over from an earlier read, and frame k must come out fully
// composited by itself.
IOResult readFrame(const QByteArray &data, int index, WorkImage &image)
{
    ReadOptions options;
    options.ImageIndex = index;
    IOContext context;
    return GifCodec().read(data, options, image, context);
}

// Equal where the expected frame is opaque; transparent wherever it is transparent, whatever
// colour either side keeps under it. `uncovered`, when given, is what the expected frame shows
// where no frame has drawn yet and we show transparency.
void expectSameFrame(const QImage &actual, const QImage &expected, std::optional<QRgb> uncovered = {})
{
    ASSERT_EQ(actual.size(), expected.size());
    // Converting first means an RGB32 result compares with its alpha as 255, so opaque output
    // matches an opaque expected pixel exactly.
    const QImage ours = actual.convertToFormat(QImage::Format_ARGB32);
    int mismatches = 0;
    // Reporting stops after five mismatching pixels, so a wholly wrong frame gives five failures
    // rather than one per pixel.
    for (int y = 0; y < expected.height() && mismatches < 5; ++y) {
        for (int x = 0; x < expected.width() && mismatches < 5; ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = ours.pixel(x, y);
            // A transparent expected pixel checks only our alpha, because the colour under it can
            // differ. An opaque one must match exactly, or be transparent where the expected pixel
            // equals `uncovered`. With no `uncovered` given, the optional compares unequal to
            // every colour, so that second escape never applies.
            const bool same = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want || (qAlpha(got) == 0 && want == uncovered);
            if (!same) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", expected " << want;
            }
        }
    }
}

// A GIF with a two-colour global table and one 1-pixel-high frame of index 0 (LZW: clear, 0,
// end), with the screen and frame sizes a test needs; the frame data only fits a 1 x 1 frame.
QByteArray handMadeGif(quint16 screenWidth, quint16 screenHeight, quint16 frameWidth, quint16 frameHeight)
{
    // Writes the low byte first, as GIF stores 16-bit fields little-endian: 300 gives the bytes
    // 0x2C, 0x01.
    auto u16 = [](quint16 v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); };
    QByteArray gif = "GIF89a" + u16(screenWidth) + u16(screenHeight) + QByteArray("\x80\x00\x00", 3);
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += ',' + u16(0) + u16(0) + u16(frameWidth) + u16(frameHeight) + QByteArray(1, 0);
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);
    gif += ';';
    return gif;
}

// The background colour of the global colour table, which ImageMagick paints where the first
// frame leaves the screen uncovered.
QRgb backgroundColor(const QByteArray &gif)
{
    // Out-of-range offsets read as 0, so a file shorter than its colour table still yields a
    // colour instead of indexing past the end.
    const auto byte = [&](qsizetype i) { return i < gif.size() ? quint8(gif[i]) : quint8(0); };
    // The global table starts at byte 13, after the 6-byte signature and the 7-byte screen
    // descriptor, and each entry is three bytes. Byte 11 is the background index, so index 2 gives
    // entry offset 13 + 6 = 19.
    const qsizetype entry = 13 + 3 * qsizetype(byte(11));
    // The top bit of byte 10 tells whether a global table exists; without one the background is
    // taken as black.
    return (byte(10) & 0x80) ? qRgb(byte(entry), byte(entry + 1), byte(entry + 2)) : qRgb(0, 0, 0);
}

// Every frame of a file as ImageMagick composites it (-coalesce), as ARGB32.
QList<QImage> coalescedWithImageMagick(const QByteArray &data)
{
    Magick::InitializeMagick(nullptr);
    QList<QImage> out;
    try {
        std::vector<Magick::Image> frames, coalesced;
        Magick::readImages(&frames, Magick::Blob(data.constData(), std::size_t(data.size())));
        Magick::coalesceImages(&coalesced, frames.begin(), frames.end());
        for (Magick::Image &frame : coalesced) {
            // Forcing a true-colour type with matte keeps an alpha channel in every frame, so the
            // BGRA export below always has a real alpha byte.
            frame.type(Magick::TrueColorMatteType);
            QImage pixels(int(frame.columns()), int(frame.rows()), QImage::Format_ARGB32);
            // ARGB32 stores each pixel as a 32-bit 0xAARRGGBB word, which lies in memory as B, G,
            // R, A on a little-endian machine. Its rows are 4 × width bytes with no padding, so
            // one contiguous BGRA export fills the whole buffer.
            frame.write(0, 0, frame.columns(), frame.rows(), "BGRA", Magick::CharPixel, pixels.bits());
            out.append(pixels);
        }
    } catch (const std::exception &e) {
        // A failure records a test failure and returns the frames gathered so far, possibly none;
        // callers assert the list is not empty.
        ADD_FAILURE() << "ImageMagick: " << e.what();
    }
    return out;
}

struct ManifestRow {
    QString path;
    QString expect;
    int frames = 0;
};

QList<ManifestRow> gifManifestRows()
{
    QFile file(CorpusPath(QStringLiteral("MANIFEST.tsv")));
    QList<ManifestRow> rows;
    // A missing manifest gives an empty list, which the frame-count test turns into a failure.
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QTextStream in(&file);
    // Columns are found by name in the header line, so the manifest may hold other columns in any
    // order.
    const QStringList header = in.readLine().split(u'\t');
    const int pathColumn = header.indexOf(QStringLiteral("path"));
    const int expectColumn = header.indexOf(QStringLiteral("expect"));
    const int framesColumn = header.indexOf(QStringLiteral("identify_frames"));
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u'\t');
        // Rows too short to hold all three needed columns are skipped.
        if (fields.size() <= std::max({pathColumn, expectColumn, framesColumn}))
            continue;
        // Only GIF files under gif/ are kept; the malformed/ tree and other formats are left out.
        if (fields[pathColumn].startsWith(QStringLiteral("gif/")) && fields[pathColumn].endsWith(QStringLiteral(".gif")))
            rows.append({fields[pathColumn], fields[expectColumn], fields[framesColumn].toInt()});
    }
    return rows;
}

} // namespace

// Every frame of every file of the suite against its expected composited frame: disposal
// (none, background, previous, also on the first frame), transparency, interlacing, frames
// outside the screen.
TEST(GifRead, PeterdnFramesMatchTheExpectedComposites)
{
    const QStringList names = {
        "animated_loop", "animated_loop_interlaced", "animated_loop_variable_delay", "animated_noloop",
        "animated_transparent_firstframerestoreprev_loop", "animated_transparent_frame_norestore_loop",
        "animated_transparent_frame_restorebackground_loop", "animated_transparent_frame_restoreprev_loop",
        "animated_transparent_loop", "animated_transparent_loop_frames_out_of_bounds",
        "animated_transparent_restoreprev_loop", "static_nontransparent", "static_transparent"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = ReadTestFile(CorpusPath("gif/peterdn/" + name + ".gif"));
        ASSERT_FALSE(data.isEmpty());
        int count = 0;
        // The frame count is read on its own, separately from decoding any frame, and must agree
        // with ImageCount reported by each read.
        ASSERT_TRUE(GifCodec().imageCount(data, count).ok());
        // Suite names starting with "animated" have four frames; the static ones have one.
        const bool animated = name.startsWith(QStringLiteral("animated"));
        EXPECT_EQ(count, animated ? 4 : 1);
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(k);
            // Animated files have one expected image per frame, "name-k.png"; static files have a
            // single "name.png".
            const QString framePath = animated ? QStringLiteral("gif/peterdn/frames/%1-%2.png").arg(name).arg(k)
                                               : QStringLiteral("gif/peterdn/frames/%1.png").arg(name);
            const IndependentImage expected = ReadWithImageMagick(CorpusPath(framePath));
            ASSERT_TRUE(expected.ok) << expected.error.toStdString();
            WorkImage image;
            const IOResult result = readFrame(data, k, image);
            ASSERT_TRUE(result.ok()) << result.message.toStdString();
            // Every suite file is well formed, so any warning here is itself a failure.
            EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();
            expectSameFrame(image.Bitmap, expected.pixels);
            EXPECT_EQ(image.Params.ImageCount, count);
            // All suite files are 100 pixels wide, and each decodes to a single palette sample per
            // pixel.
            EXPECT_EQ(image.Params.OriginalWidth, 100);
            EXPECT_EQ(image.Params.SamplesPerPixel, 1);
        }
    }
}

// Real animations with mixed disposal, local palettes, frames touching or crossing the screen's
// border, against ImageMagick's own compositing.
TEST(GifRead, AnimationsMatchImageMagicksCoalescedFrames)
{
    for (const char *path : {"gif/image-rs/any-disposal.gif", "gif/image-rs/mixed-disposal.gif",
                             "gif/image-rs/border_touching_layers.gif", "gif/image-rs/issue_1455_undersized.gif",
                             "gif/image-rs/large-gif-anim-combine.gif", "gif/image-rs/oob.gif", "gif/sdl_image/rgbrgb.gif",
                             "gif/wuffs/muybridge.gif", "gif/wuffs/animated-red-blue.gif"}) {
        SCOPED_TRACE(path);
        const QByteArray data = ReadTestFile(CorpusPath(QString::fromLatin1(path)));
        // ImageMagick's coalesced list sets both how many frames are read and what each must look
        // like.
        const QList<QImage> expected = coalescedWithImageMagick(data);
        ASSERT_FALSE(expected.isEmpty());
        for (int k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(k);
            WorkImage image;
            const IOResult result = readFrame(data, k, image);
            ASSERT_TRUE(result.ok()) << result.message.toStdString();
            // Our frame count must match the number of frames ImageMagick produced.
            EXPECT_EQ(image.Params.ImageCount, expected.size());
            // ImageMagick paints the background colour where nothing has drawn yet, while we leave
            // transparency there, so that colour is accepted in place of transparency.
            expectSameFrame(image.Bitmap, expected[k], backgroundColor(data));
        }
    }
}

TEST(GifRead, DeliversRgb32WhenOpaqueAndArgb32WithTransparency)
{
    WorkImage image;
    ASSERT_TRUE(readFrame(ReadTestFile(CorpusPath("gif/peterdn/static_nontransparent.gif")), 0, image).ok());
    // A file with no transparent index yields RGB32; one with a transparent index yields ARGB32.
    EXPECT_EQ(image.Bitmap.format(), QImage::Format_RGB32);
    ASSERT_TRUE(readFrame(ReadTestFile(CorpusPath("gif/peterdn/static_transparent.gif")), 0, image).ok());
    EXPECT_EQ(image.Bitmap.format(), QImage::Format_ARGB32);
}

TEST(GifRead, FrameDelayComesFromTheShownFramesControlBlock)
{
    // background-color.gif: frames with delays 10 and 20.
    const QByteArray data = ReadTestFile(CorpusPath("gif/wuffs/artificial/background-color.gif"));
    // Each frame must report its own delay, not the first frame's or the last one seen.
    for (const auto &[index, delay] : {std::pair{0, 10}, std::pair{1, 20}}) {
        WorkImage image;
        ASSERT_TRUE(readFrame(data, index, image).ok());
        EXPECT_EQ(image.Params.GifDelayTime, delay) << "frame " << index;
    }
}

TEST(GifRead, FrameCountOfCorpusFilesMatchesImageMagick)
{
    const QList<ManifestRow> rows = gifManifestRows();
    ASSERT_FALSE(rows.isEmpty()) << "MANIFEST.tsv not found";
    for (const ManifestRow &row : rows) {
        // Files the manifest marks as anything other than "valid" have no reliable count and are
        // skipped.
        if (row.expect != QStringLiteral("valid"))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        int count = 0;
        const IOResult result = GifCodec().imageCount(ReadTestFile(CorpusPath(row.path)), count);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        // The expected count comes from the manifest's identify_frames column.
        EXPECT_EQ(count, row.frames);
    }
}

// Odd structures: each must give a picture or a clean error, never a crash, and where the
// outcome is clear it is checked.
TEST(GifRead, CornerCasesGiveAPictureOrACleanError)
{
    struct Case {
        const char *path;
        // When false, frame 0 must fail with status Failed and a message.
        bool picture;   // frame 0 must load
        QSize size;     // expected canvas when not empty
    };
    const Case cases[] = {
        {"gif/wuffs/artificial/background-color.gif", true, {4, 1}},
        {"gif/wuffs/artificial/empty-palette.gif", true, {1, 1}},
        {"gif/wuffs/artificial/frame-out-of-bounds.gif", true, {3, 2}}, // grows to the first frame's width
        {"gif/wuffs/artificial/metadata-empty.gif", true, {2, 2}},
        {"gif/wuffs/artificial/metadata-full.gif", true, {2, 2}},
        {"gif/wuffs/artificial/multiple-graphic-controls.gif", true, {1, 1}},
        {"gif/wuffs/artificial/multiple-loop-counts.gif", true, {2, 2}},
        {"gif/wuffs/artificial/no-frames.gif", false, {}},
        {"gif/wuffs/artificial/pixel-data-none.gif", true, {2, 2}},
        {"gif/wuffs/artificial/pixel-data-not-enough.gif", true, {2, 2}},
        {"gif/wuffs/artificial/pixel-data-too-much-bad-lzw.gif", true, {2, 2}},
        {"gif/wuffs/artificial/pixel-data-too-much-good-lzw.gif", true, {2, 2}},
        {"gif/wuffs/artificial/small-frame-interlaced.gif", true, {5, 5}},
        {"gif/wuffs/artificial/transparent-index.gif", true, {4, 2}},
        {"gif/wuffs/artificial/zero-width-frame.gif", true, {2, 2}},
        {"gif/image-rs/issue_1455_oversized.gif", true, {16, 16}}, // screen 10 x 10, frame 16 x 16
        {"gif/image-rs/issue_1455_undersized.gif", true, {100, 100}},
        {"gif/image-rs/oob.gif", true, {32, 32}}, // frame reaches past the screen: clipped
        {"gif/image-rs/border_touching_layers.gif", true, {100, 100}},
        {"gif/image-rs/any-disposal.gif", true, {32, 32}},
        {"gif/image-rs/mixed-disposal.gif", true, {32, 32}},
        {"gif/image-rs/large-gif-anim-combine.gif", true, {1000, 1000}},
        {"gif/image-rs/alpha_gif_a.gif", true, {256, 256}},
        {"gif/image-rs/interlaced.gif", true, {32, 32}},
        {"gif/image-rs/sample_1.gif", true, {10, 10}},
        {"malformed/gif/wuffs-hippopotamus.interlaced.truncated.gif", true, {36, 28}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray data = ReadTestFile(CorpusPath(QString::fromLatin1(c.path)));
        ASSERT_FALSE(data.isEmpty());
        WorkImage image;
        const IOResult result = readFrame(data, 0, image);
        if (!c.picture) {
            EXPECT_EQ(result.status, IOStatus::Failed);
            EXPECT_FALSE(result.message.isEmpty());
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(image.Bitmap.size(), c.size);
        // The reported original size must equal the delivered bitmap, so no canvas is grown or
        // clipped without the parameters saying so.
        EXPECT_EQ(QSize(image.Params.OriginalWidth, image.Params.OriginalHeight), c.size);
        // Every later frame reads too, or fails cleanly.
        for (int k = 1; k < image.Params.ImageCount; ++k) {
            WorkImage later;
            const IOResult laterResult = readFrame(data, k, later);
            EXPECT_TRUE(laterResult.ok() || !laterResult.message.isEmpty()) << "frame " << k;
            if (laterResult.ok()) {
                EXPECT_EQ(later.Bitmap.size(), c.size) << "frame " << k;
            }
        }
    }
}

TEST(GifRead, ShortOrEmptyFramesAreSalvagedWithAWarning)
{
    // Each of these files lacks pixel data or has too little of it, and each must still load, but
    // with a warning.
    for (const char *path : {"gif/wuffs/artificial/pixel-data-none.gif", "gif/wuffs/artificial/pixel-data-not-enough.gif",
                             "gif/wuffs/artificial/zero-width-frame.gif",
                             "malformed/gif/wuffs-hippopotamus.interlaced.truncated.gif"}) {
        SCOPED_TRACE(path);
        WorkImage image;
        const IOResult result = readFrame(ReadTestFile(CorpusPath(QString::fromLatin1(path))), 0, image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_FALSE(result.warning.isEmpty());
    }
}

TEST(GifRead, SmallInterlacedFrameLandsAtItsPosition)
{
    WorkImage image;
    ASSERT_TRUE(readFrame(ReadTestFile(CorpusPath("gif/wuffs/artificial/small-frame-interlaced.gif")), 0, image).ok());
    const QImage pixels = image.Bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(qAlpha(pixels.pixel(x, y)), x == 3 && y == 2 ? 255 : 0) << x << "," << y;
}

TEST(GifRead, HugeSizesAreRefusedBeforeAllocating)
{
    struct Case {
        const char *what;
        QByteArray data;
    };
    const Case cases[] = {
        {"screen 65535 x 65535", handMadeGif(65535, 65535, 1, 1)},
        {"frame 65535 x 65535 on a 1 x 1 screen", handMadeGif(1, 1, 65535, 65535)},
        {"frame 65535 x 65535 on an empty screen", handMadeGif(0, 0, 65535, 65535)},
        // Within the pixel budget, but far beyond what a few bytes of LZW can fill.
        {"screen 16384 x 16384 of a few bytes", handMadeGif(16384, 16384, 1, 1)},
        {"frame 16384 x 16384 of a few bytes", handMadeGif(0, 0, 16384, 16384)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WorkImage image;
        const IOResult result = readFrame(c.data, 0, image);
        // Refusal must come as CannotOpen with a null bitmap, showing that no canvas was
        // allocated.
        EXPECT_EQ(result.status, IOStatus::CannotOpen);
        EXPECT_TRUE(image.Bitmap.isNull());
    }
}

// The bound on the canvas is LZW's worst case, so a real picture that compresses very well is
// never refused by it.
TEST(GifRead, LargeCanvasOfOneColourStillReads)
{
    WorkImage flat;
    flat.Bitmap = QImage(3000, 3000, QImage::Format_Indexed8);
    flat.Bitmap.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 0)});
    flat.Bitmap.fill(1);
    MemorySink sink;
    IOContext context;
    ASSERT_TRUE(GifCodec().write(flat, sink, context).ok());
    // 3000 × 3000 / 1000 is 9000 bytes. The written file must be smaller than that, so the read
    // below reaches a ratio that a cruder size bound would reject.
    ASSERT_LT(sink.bytes().size(), 3000 * 3000 / 1000) << "the fixture must compress a thousandfold";
    WorkImage image;
    const IOResult result = readFrame(sink.bytes(), 0, image);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(image.Bitmap.size(), QSize(3000, 3000));
    // The last pixel must carry palette entry 1, so the decoded data covers the whole canvas.
    EXPECT_EQ(image.Bitmap.pixel(2999, 2999), qRgb(200, 100, 0));
}

TEST(GifRead, NotAGifAndMissingFramesAreErrors)
{
    WorkImage image;
    // Built from a C string, the data stops at the NUL byte, giving just the signature and one
    // byte: too short for a screen descriptor, so the file cannot be opened.
    EXPECT_EQ(readFrame(QByteArray("GIF89a\x01"), 0, image).status, IOStatus::CannotOpen);
    EXPECT_EQ(readFrame(QByteArray("PNG"), 0, image).status, IOStatus::CannotOpen);
    const QByteArray twoFrames = ReadTestFile(CorpusPath("gif/wuffs/artificial/background-color.gif"));
    // A frame index past the end of a file that opens is Failed, not CannotOpen.
    EXPECT_EQ(readFrame(twoFrames, 2, image).status, IOStatus::Failed);
    int count = -1;
    EXPECT_EQ(GifCodec().imageCount(ReadTestFile(CorpusPath("gif/wuffs/artificial/no-frames.gif")), count).status,
              IOStatus::Failed);
}

TEST(GifRead, AbortStopsTheRead)
{
    const QByteArray data = ReadTestFile(CorpusPath("gif/wuffs/muybridge.gif"));
    // Stops on the first call, and half-way through compositing 15 frames.
    for (const auto &[index, stopAt] : {std::pair{0, 0}, std::pair{14, 50}}) {
        // Structured bindings cannot be captured by name before C++20, hence the explicit
        // init-capture. The lambda refers to the context it is building, which is allowed because
        // the name is in scope in its own initialiser.
        IOContext context([&context, stopAt = stopAt](int percent) {
            // A threshold of 0 aborts at the first progress report; 50 lets frame 14 composite
            // about half of its preceding frames before aborting.
            if (percent >= stopAt)
                context.abort();
        });
        ReadOptions options;
        options.ImageIndex = index;
        WorkImage image;
        EXPECT_EQ(GifCodec().read(data, options, image, context).status, IOStatus::Aborted) << "frame " << index;
    }
}

// Cut anywhere, an animation gives a picture (salvaged, for a cut inside pixel data) or a clean
// error, for its first and its last frame alike.
TEST(GifRead, TruncatedAnywhereGivesAPictureOrACleanError)
{
    const QByteArray whole = ReadTestFile(CorpusPath("gif/wuffs/muybridge.gif"));
    ASSERT_FALSE(whole.isEmpty());
    // Every cut length is tried up to 300 bytes, which covers the header, tables and first blocks
    // byte by byte; after that the step is 11 bytes.
    for (qsizetype length = 0; length < whole.size(); length += length < 300 ? 1 : 11) {
        const QByteArray cut = whole.left(length);
        int count = 0;
        const IOResult counted = GifCodec().imageCount(cut, count);
        // Counting a truncated file may fail, but only with a message.
        ASSERT_TRUE(counted.ok() || !counted.message.isEmpty()) << length;
        // Frame 0 and frame 14, the last frame, are both read at every cut.
        for (const int index : {0, 14}) {
            WorkImage image;
            const IOResult result = readFrame(cut, index, image);
            if (result.ok()) {
                // Any picture that loads has the animation's full 30 × 20 canvas, even when
                // salvaged.
                ASSERT_EQ(image.Bitmap.size(), QSize(30, 20)) << length;
            } else {
                ASSERT_FALSE(result.message.isEmpty()) << length;
            }
        }
    }
}
