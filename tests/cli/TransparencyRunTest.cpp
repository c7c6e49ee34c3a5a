// Transparency through velmoz-batch: PNG sources whose transparency lies in a palette, in a
// transparent grey value or in an alpha channel keep it in every output format with alpha, as
// ImageMagick reads the files.
#include "support/BatchProgram.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

constexpr int kSide = 8;
constexpr int kPngColourTypeOffset = 25; // signature, IHDR length and name, width, height, depth

struct Source {
    const char *name;
    QRgb opaque;            // the colour of the right half; the left half is fully transparent
    const char *magick;     // ImageMagick's coder
    const char *colourType; // png:color-type, empty to let the coder choose
    int expectedColourType;
};

const Source kSources[] = {
    {"palette", qRgb(255, 0, 0), "PNG8", "", 3},
    {"grey", qRgb(204, 204, 204), "PNG", "0", 0}, // the transparent grey given by tRNS
    {"rgba", qRgb(0, 128, 255), "PNG", "6", 6},
};

// Writes the source with ImageMagick and checks that the file has the intended PNG layout.
void writeSource(const Source &source, const QString &path)
{
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture.setPixel(x, y, x < kSide / 2 ? qRgba(0, 0, 0, 0) : source.opaque);
    Magick::InitializeMagick(nullptr);
    Magick::Image image;
    image.read(kSide, kSide, "BGRA", Magick::CharPixel, picture.constBits());
    if (*source.colourType) {
        image.defineValue("png", "color-type", source.colourType);
        image.defineValue("png", "bit-depth", "8");
    }
    image.magick(source.magick);
    image.write(path.toStdString());
    const QByteArray bytes = ReadTestFile(path);
    ASSERT_GT(bytes.size(), kPngColourTypeOffset);
    ASSERT_EQ(int(bytes[kPngColourTypeOffset]), source.expectedColourType);
    EXPECT_EQ(bytes.contains("tRNS"), source.expectedColourType != 6);
}

TEST(TransparencyRun, EverySourceKeepsItsTransparentPixels)
{
    QTemporaryDir folder;
    QStringList sources;
    for (const Source &source : kSources) {
        sources << folder.filePath(QString::fromLatin1(source.name) + QStringLiteral(".png"));
        ASSERT_NO_FATAL_FAILURE(writeSource(source, sources.last()));
    }
    for (const char *format : {"psd", "png", "tga", "gif"}) {
        const QString out = folder.filePath(QString::fromLatin1(format));
        const BatchResult r = RunBatchProgram(QStringList{"-o", out, "-f", format} + sources);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const Source &source : kSources) {
            SCOPED_TRACE(std::string(source.name) + " to " + format);
            const QString path = out + u'/' + QLatin1String(source.name) + u'.' + QLatin1String(format);
            const IndependentImage read = ReadWithImageMagick(path);
            ASSERT_TRUE(read.ok) << read.error.toStdString();
            ASSERT_EQ(read.pixels.size(), QSize(kSide, kSide));
            EXPECT_EQ(qAlpha(read.pixels.pixel(1, 1)), 0);
            EXPECT_EQ(read.pixels.pixel(kSide - 2, 1), source.opaque);
        }
    }
}

} // namespace
