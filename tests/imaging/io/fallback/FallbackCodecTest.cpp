/*
 * Checks the reading of formats that no codec of ours recognises, which go to an ImageMagick
 * fallback. Each fixture is written by ImageMagick itself and must be detected as Other. It must
 * then load through LoadImageData with the right pixel format, original size and pixels. Random
 * bytes that start with no known signature must be refused by FallbackCodec with CannotOpen.
 */
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/Codecs.h"
#include "imaging/io/ImageIO.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <random>

namespace {

// Writes a picture in one of ImageMagick's formats, for formats no codec of ours knows.
QByteArray magickFixture(const QImage &picture, const char *format)
{
    // On a little-endian machine ARGB32 lies in memory as B, G, R, A bytes, matching the "BGRA"
    // map given to Magick++.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    Magick::Image image(std::size_t(argb.width()), std::size_t(argb.height()), "BGRA", Magick::CharPixel, argb.constBits());
    // The alpha channel is kept only for sources that have one, so opaque fixtures are written
    // without alpha.
    image.matte(picture.hasAlphaChannel());
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

TEST(FallbackRead, GeneratedFixturesMatchTheirSource)
{
    ReadWithImageMagick(QByteArray()); // initialises ImageMagick for the fixtures
    struct Case {
        const char *format;
        QImage::Format source;
        bool alpha;
        bool lossless; // XPM's writer reduces the colours
    };
    for (const Case &c : {Case{"SGI", QImage::Format_RGB32, false, true}, Case{"SGI", QImage::Format_ARGB32, true, true},
                          Case{"SUN", QImage::Format_RGB32, false, true}, Case{"XPM", QImage::Format_RGB32, false, false},
                          Case{"MIFF", QImage::Format_ARGB32, true, true}}) {
        SCOPED_TRACE(c.format);
        const QImage picture = TestPattern(41, 23, c.source);
        const QByteArray data = magickFixture(picture, c.format);
        // The fixture must not be taken by any detector of ours, so that the read below goes to
        // the fallback.
        ASSERT_EQ(DetectImageFileType(data), ImageFileType::Other);
        WorkImage image;
        IOContext context;
        const IOResult result = LoadImageData(data, ReadOptions(), image, context);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(image.Bitmap.format(), c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        EXPECT_EQ(image.Params.OriginalWidth, 41);
        EXPECT_EQ(image.Params.OriginalHeight, 23);
        // XPM is compared with ImageMagick's own decode of the same bytes, as its writer reduced
        // the colours; the others are compared with the source, made opaque when the case has no
        // alpha.
        const QImage expected = !c.lossless ? ReadWithImageMagick(data).pixels
                                : c.alpha   ? picture
                                            : picture.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(MaxChannelDifference(image.Bitmap, expected), 0);
    }
}

TEST(FallbackRead, DataNoCoderKnowsCannotBeOpened)
{
    // A fixed seed tries the same bytes on every run, at sizes from one byte to 4096.
    std::mt19937 random(7);
    for (int size : {1, 17, 512, 4096}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        for (char &byte : data)
            byte = char(random());
        data[0] = 'q'; // no magic number starts so
        WorkImage image;
        IOContext context;
        const IOResult result = FallbackCodec().read(data, ReadOptions(), image, context);
        EXPECT_EQ(result.status, IOStatus::CannotOpen) << result.message.toStdString();
    }
}

} // namespace
