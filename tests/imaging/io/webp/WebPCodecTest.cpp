#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QDir>

#include <webp/decode.h>
#include <webp/encode.h>

#include <memory>
#include <vector>

namespace {

QStringList corpusFiles()
{
    QStringList files;
    for (const char *group : {"exiftool", "image-rs", "sdl_image", "wuffs"})
        for (const QString &name : FolderEntries(CorpusPath(QStringLiteral("webp/%1").arg(QLatin1String(group)))))
            files << QStringLiteral("webp/%1/%2").arg(QLatin1String(group), name);
    return files;
}

// libwebp's one-call decode, for files ImageMagick turns down over their metadata.
QImage libwebpDecode(const QByteArray &data)
{
    int width = 0, height = 0;
    uint8_t *pixels = WebPDecodeBGRA(reinterpret_cast<const uint8_t *>(data.constData()), std::size_t(data.size()), &width, &height);
    if (!pixels)
        return QImage();
    QImage out = QImage(pixels, width, height, QImage::Format_ARGB32).copy();
    WebPFree(pixels);
    return out;
}

TEST(WebPRead, CorpusFilesMatchAnIndependentDecode)
{
    const QStringList files = corpusFiles();
    ASSERT_EQ(files.size(), 14);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        WorkImage image;
        const IOResult result = LoadForTest(CorpusPath(file), image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(image.Params.FileType, ImageFileType::WebP);
        EXPECT_EQ(image.Params.ImageCount, 1);
        // ImageMagick composites animations itself; it refuses RIFF.webp over its XMP packet.
        const IndependentImage im = ReadWithImageMagick(CorpusPath(file));
        const QImage reference = im.ok ? im.pixels : libwebpDecode(ReadTestFile(CorpusPath(file)));
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(image.Bitmap.size(), reference.size());
        EXPECT_LE(MaxChannelDifference(image.Bitmap, reference), 3);
    }
}

TEST(WebPRead, FormatAndMetadataFollowTheFile)
{
    struct Case {
        const char *file;
        QImage::Format format;
        bool xmp;
    };
    for (const Case &c : {Case{"webp/image-rs/lossy_alpha.webp", QImage::Format_ARGB32, false},
                          Case{"webp/image-rs/simple-rgb.webp", QImage::Format_RGB32, false},
                          Case{"webp/wuffs/hippopotamus.lossless.webp", QImage::Format_RGB32, false},
                          Case{"webp/exiftool/RIFF.webp", QImage::Format_ARGB32, true}}) {
        SCOPED_TRACE(c.file);
        WorkImage image;
        ASSERT_TRUE(LoadForTest(CorpusPath(c.file), image).ok());
        EXPECT_EQ(image.Bitmap.format(), c.format);
        EXPECT_EQ(image.Params.SamplesPerPixel, c.format == QImage::Format_ARGB32 ? 4 : 3);
        EXPECT_EQ(image.Params.Xmp.contains("xmpmeta"), c.xmp);
    }
}

// A VP8X header (extended format) claiming the given canvas, with no image data behind it.
QByteArray vp8xHeader(quint32 width, quint32 height)
{
    QByteArray d("RIFF\0\0\0\0WEBPVP8X", 16);
    d.append("\x0a\0\0\0", 4);
    d.append(char(0)).append(3, '\0');
    for (quint32 v : {width - 1, height - 1})
        d.append(char(v)).append(char(v >> 8)).append(char(v >> 16));
    const quint32 riff = quint32(d.size() - 8);
    for (int i = 0; i < 4; ++i)
        d[4 + i] = char(riff >> (8 * i));
    return d;
}

TEST(WebPRead, BadDataIsRefusedCleanly)
{
    const QByteArray good = ReadTestFile(CorpusPath("webp/wuffs/hippopotamus.lossy.webp"));
    struct Case {
        const char *name;
        QByteArray data;
        IOStatus status;
    };
    for (const Case &c : {Case{"canvas over the pixel budget", vp8xHeader(1 << 24, 1 << 24), IOStatus::CannotOpen},
                          Case{"header only", good.left(30), IOStatus::Failed},
                          Case{"garbage after the header", good.left(40) + QByteArray(300, '\x5A'), IOStatus::Failed}}) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        IOContext context;
        const IOResult result = WebPCodec().read(c.data, ReadOptions(), image, context);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
    }
    // A file cut short gives a clean error or a partial picture with a warning.
    for (qsizetype size = 40; size < good.size(); size += 37) {
        WorkImage image;
        IOContext context;
        const IOResult result = WebPCodec().read(good.left(size), ReadOptions(), image, context);
        if (result.ok()) {
            EXPECT_FALSE(result.warning.isEmpty()) << size;
        }
    }
}

TEST(WebPRead, AbortFromTheCallbackReturnsAborted)
{
    for (const char *file : {"webp/wuffs/hat.lossy.webp", "webp/image-rs/anim.webp"}) {
        SCOPED_TRACE(file);
        IOContext context([](int) {});
        context.abort();
        WorkImage image;
        EXPECT_EQ(WebPCodec().read(ReadTestFile(CorpusPath(file)), ReadOptions(), image, context).status, IOStatus::Aborted);
    }
}

// A lossy still of one grey, encoded by libwebp: as dense as lossy pictures get.
QByteArray solidLossy(int width, int height)
{
    const std::vector<uint8_t> rgb(std::size_t(width) * height * 3, 128);
    uint8_t *out = nullptr;
    const std::size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 75, &out);
    const QByteArray webp(reinterpret_cast<const char *>(out), qsizetype(size));
    WebPFree(out);
    return webp;
}

// A lossy picture spends at least two bits on each 16 x 16 macroblock: a header may claim no
// more macroblocks than that. Lossless pictures have no such floor and are not bounded.
TEST(WebPRead, RefusesLossyClaimsItsDataCannotHold)
{
    // 4096 x 4096: 24 MiB of 4:2:0 macroblocks, over the size always allowed, so the bound decides.
    const QByteArray dense = solidLossy(4096, 4096);
    const qint64 least = (65536LL * 384 - kAlwaysAllowedDecodedBytes) / (384 * 8 / 2);
    ASSERT_GT(dense.size(), least + 256) << "the cuts below must fall inside the file";
    QByteArray huge = solidLossy(16, 16);
    ASSERT_EQ(huge.mid(12, 4), "VP8 ");
    for (int at : {26, 28}) { // the frame's width and height, 14 bits each
        huge[at] = char(0xFF);
        huge[at + 1] = char(0x3F);
    }

    const struct {
        const char *name;
        QByteArray data;
        IOStatus status;
    } cases[] = {
        {"16383 x 16383 in a few dozen bytes", huge, IOStatus::CannotOpen},
        {"one grey, the densest an encoder makes", dense, IOStatus::Ok},
        {"cut just above the bound", dense.left(least + 256), IOStatus::Failed}, // within the bound, too short to decode
        {"cut just below the bound", dense.left(least - 256), IOStatus::CannotOpen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        IOContext context;
        const IOResult result = WebPCodec().read(c.data, ReadOptions(), image, context);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
        if (result.ok()) {
            EXPECT_EQ(image.Bitmap.size(), QSize(4096, 4096));
        }
    }
}

} // namespace
