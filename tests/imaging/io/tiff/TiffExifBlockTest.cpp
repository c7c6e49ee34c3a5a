// The EXIF block of a TIFF page holds the camera's tags of the page's own directory and the EXIF
// and GPS directories, never the tags that describe the stored pixels: as the reader delivers it
// and as the writer spreads it over the page. exiftool and libtiff read the results.
#include "TiffTestSupport.h"

#include "support/Exiftool.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QStringList kCameraTags = {"-Make=Velmoz Optics", "-Artist=Ana Lima", "-HostComputer=Lab 4",
                                 "-ExposureTime=1/250", "-GPSLatitude=33.8568", "-GPSLatitudeRef=S",
                                 "-GPSLongitude=151.2153", "-GPSLongitudeRef=E"};

// Tags of a main directory that describe the pixels stored there.
const char *const kLayoutTags[] = {
    "EXIF:ImageWidth",        "EXIF:ImageHeight",       "EXIF:BitsPerSample",
    "EXIF:Compression",       "EXIF:StripOffsets",      "EXIF:StripByteCounts",
    "EXIF:RowsPerStrip",      "EXIF:SamplesPerPixel",   "EXIF:PlanarConfiguration",
    "EXIF:Predictor",         "EXIF:PhotometricInterpretation",
};

void expectCameraTags(const QJsonObject &tags)
{
    EXPECT_EQ(tags["EXIF:Make"].toString(), "Velmoz Optics");
    EXPECT_EQ(tags["EXIF:Artist"].toString(), "Ana Lima");
    EXPECT_EQ(tags["EXIF:HostComputer"].toString(), "Lab 4");
    EXPECT_NEAR(tags["EXIF:ExposureTime"].toDouble(), 0.004, 1e-6);
    EXPECT_NEAR(tags["Composite:GPSLatitude"].toDouble(), -33.8568, 1e-4);
    EXPECT_NEAR(tags["Composite:GPSLongitude"].toDouble(), 151.2153, 1e-4);
}

// A TIFF page in the given byte order (ours writes little-endian, ImageMagick big-endian),
// tagged by exiftool.
void writeTaggedTiff(const QString &path, bool bigEndian)
{
    const QImage picture = TestPattern(24, 16, QImage::Format_RGB32);
    if (bigEndian) {
        Magick::InitializeMagick(nullptr);
        Magick::Image image;
        image.read(size_t(picture.width()), size_t(picture.height()), "BGRA", Magick::CharPixel, picture.constBits());
        image.defineValue("tiff", "endian", "msb");
        image.magick("TIFF");
        image.write(path.toStdString());
    } else {
        WorkImage image;
        image.Bitmap = picture;
        WriteTestFile(path, WriteTiff(image));
    }
    ASSERT_EQ(ReadTestFile(path).left(2), bigEndian ? "MM" : "II");
    ASSERT_NO_FATAL_FAILURE(WriteTagsWithExiftool(path, kCameraTags));
}

TEST(TiffExifBlock, ReadBlockHoldsTheCameraTagsAndNoPixelLayout)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        QTemporaryDir folder;
        const QString path = folder.filePath("tagged.tif");
        ASSERT_NO_FATAL_FAILURE(writeTaggedTiff(path, bigEndian));
        WorkImage image;
        ASSERT_TRUE(LoadForTest(path, image).ok());
        // exiftool reads a bare EXIF block from a file of that type.
        const QString block = folder.filePath("page.exif");
        WriteTestFile(block, image.Params.Exif);
        const QJsonObject tags = ExiftoolTags(block);
        ASSERT_FALSE(tags.isEmpty());
        expectCameraTags(tags);
        for (const char *tag : kLayoutTags)
            EXPECT_FALSE(tags.contains(QLatin1String(tag))) << tag;
    }
}

TEST(TiffExifBlock, WrittenPageTakesTheCameraTagsAndKeepsItsOwnLayout)
{
    QTemporaryDir folder;
    // A block as a camera's JPEG carries it, stating another picture's layout and resolution.
    const QString block = folder.filePath("camera.exif");
    int exitCode = -1;
    const QStringList otherLayout = {"-IFD0:ImageWidth=4000", "-IFD0:ImageHeight=3000", "-IFD0:BitsPerSample=16 16 16",
                                     "-IFD0:Compression#=7",  "-IFD0:Orientation#=6",   "-IFD0:XResolution=72",
                                     "-IFD0:YResolution=72",  "-IFD0:ResolutionUnit=inches"};
    RunTool("exiftool", QStringList{"-o", block} + kCameraTags + otherLayout, &exitCode);
    ASSERT_EQ(exitCode, 0);
    WorkImage image;
    image.Bitmap = TestPattern(16, 12, QImage::Format_RGB32);
    image.Params.Exif = ReadTestFile(block);
    image.Params.DpiX = image.Params.DpiY = 300;
    const QString path = folder.filePath("page.tif");
    WriteTestFile(path, WriteTiff(image));

    expectCameraTags(ExiftoolTags(path));
    TiffFile tiff = OpenWithLibtiff(path);
    ASSERT_TRUE(tiff);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, compression = 0, orientation = 0;
    float dpi = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &dpi);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 12u);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
    EXPECT_FLOAT_EQ(dpi, 300);
}

} // namespace
