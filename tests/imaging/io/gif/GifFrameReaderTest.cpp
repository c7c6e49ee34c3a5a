// The frames of a GIF read in turn through one frame reader, which keeps its canvas from frame
// to frame: every frame, status and message must be the one a read of that frame alone gives.
#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <numeric>
#include <vector>

namespace {

struct FrameSpec {
    QRect rect;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 0;
};

int appendBytes(GifFileType *gif, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

// A GIF written by giflib: a 256-colour global table and frames of index patterns that differ
// from frame to frame, each with its own Graphics Control Extension.
QByteArray makeGif(QSize screen, const std::vector<FrameSpec> &frames)
{
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, appendBytes, &error);
    EXPECT_NE(gif, nullptr);
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[std::size_t(i)] = {GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) & 0xFF)};
    ColorMapObject *map = GifMakeMapObject(256, colors.data());
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, map), GIF_OK);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const FrameSpec &frame = frames[k];
        GraphicsControlBlock control{frame.disposal, false, frame.delay, frame.transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        const QRect &r = frame.rect;
        EXPECT_EQ(EGifPutImageDesc(gif, r.x(), r.y(), r.width(), r.height(), false, nullptr), GIF_OK);
        std::vector<GifPixelType> row(std::size_t(r.width()));
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x)
                row[std::size_t(x)] = GifPixelType((x * 3 + y * 5 + int(k) * 41) % 256);
            EXPECT_EQ(EGifPutLine(gif, row.data(), r.width()), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    return out;
}

// Thirty frames cycling through every disposal method, with and without a transparent index,
// some reaching past the screen's edge.
QByteArray disposalAnimation()
{
    std::vector<FrameSpec> frames;
    for (int k = 0; k < 30; ++k) {
        FrameSpec frame;
        frame.rect = QRect((k * 7) % 40, (k * 5) % 30, 12 + k % 9, 8 + (k * 3) % 11);
        frame.disposal = k % 4;
        frame.transparent = k % 3 == 0 ? (k * 41) % 256 : NO_TRANSPARENT_COLOR;
        frame.delay = k;
        frames.push_back(frame);
    }
    return makeGif(QSize(48, 36), frames);
}

void expectSameRead(const ImageRead &got, const ImageRead &want)
{
    EXPECT_EQ(got.result.status, want.result.status);
    EXPECT_EQ(got.result.message, want.result.message);
    EXPECT_EQ(got.result.warning, want.result.warning);
    EXPECT_EQ(got.image.Bitmap, want.image.Bitmap); // format and every pixel
    EXPECT_EQ(got.image.Params.ImageCount, want.image.Params.ImageCount);
    EXPECT_EQ(got.image.Params.GifDelayTime, want.image.Params.GifDelayTime);
    EXPECT_EQ(got.image.Params.BitsPerSample, want.image.Params.BitsPerSample);
}

} // namespace

TEST(GifFrameReader, FramesInAnyOrderAreTheFramesReadAlone)
{
    const QByteArray data = disposalAnimation();
    const std::unique_ptr<FrameReader> reader = GifCodec().openFrames(data);
    int count = 0;
    ASSERT_TRUE(reader->count(count).ok());
    ASSERT_EQ(count, 30);
    // In order, as the jobs read them, then backwards, repeated and skipping ahead.
    std::vector<int> order(30);
    std::iota(order.begin(), order.end(), 0);
    order.insert(order.end(), {12, 3, 3, 4, 29, 0, 17});
    for (const int k : order) {
        SCOPED_TRACE(k);
        IOContext context;
        const ImageRead got = ReadImageThrough(*reader, k, context);
        ASSERT_TRUE(got.result.ok()) << got.result.message.toStdString();
        expectSameRead(got, ReadImageAlone(GifCodec(), data, k));
    }
}

// A read that Cancel stops half-way leaves part of a frame on the canvas: the frame read again,
// and the ones after it, must not show it.
TEST(GifFrameReader, FrameStoppedHalfWayReadsWholeAfterwards)
{
    const QByteArray data = disposalAnimation();
    const std::unique_ptr<FrameReader> reader = GifCodec().openFrames(data);
    for (int k = 0; k < 10; ++k) {
        IOContext context;
        ASSERT_TRUE(ReadImageThrough(*reader, k, context).result.ok());
    }
    IOContext stopping([&stopping](int percent) {
        if (percent >= 50)
            stopping.abort();
    });
    EXPECT_EQ(ReadImageThrough(*reader, 10, stopping).result.status, IOStatus::Aborted);
    for (const int k : {10, 11}) {
        SCOPED_TRACE(k);
        IOContext context;
        expectSameRead(ReadImageThrough(*reader, k, context), ReadImageAlone(GifCodec(), data, k));
    }
}

// Cut anywhere, a file gives through the reader the frames, salvage warnings and errors that
// reading each frame alone gives.
TEST(GifFrameReader, CutFilesGiveTheSameFramesWarningsAndErrors)
{
    const QByteArray whole = ReadTestFile(CorpusPath("gif/wuffs/muybridge.gif"));
    ASSERT_FALSE(whole.isEmpty());
    int frames = 0;
    ASSERT_TRUE(GifCodec().imageCount(whole, frames).ok());
    for (qsizetype length = 20; length <= whole.size(); length += whole.size() / 23) {
        SCOPED_TRACE(length);
        const QByteArray cut = whole.left(length);
        const std::unique_ptr<FrameReader> reader = GifCodec().openFrames(cut);
        // One frame past the count, where the count is known, to compare the error too.
        for (int k = 0; k <= frames; ++k) {
            SCOPED_TRACE(k);
            IOContext context;
            expectSameRead(ReadImageThrough(*reader, k, context), ReadImageAlone(GifCodec(), cut, k));
        }
    }
}
