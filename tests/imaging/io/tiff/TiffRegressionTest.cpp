// Inputs that once broke the TIFF reader, found by fuzzing.
#include "imaging/io/Codecs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <tiffio.h>

namespace {

TEST(TiffRegression, FloatSamplesThatAreNotNumbersReadAsBlack)
{
    QTemporaryDir dir;
    // libtiff writes the file into a temporary folder, and the codec then reads its bytes back
    // from memory.
    const QByteArray path = (dir.path() + QStringLiteral("/nan.tif")).toUtf8();
    TIFF *tif = TIFFOpen(path.constData(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    // The row holds one sample each of NaN, positive infinity, negative infinity and an ordinary
    // value.
    float row[4] = {NAN, INFINITY, -INFINITY, 0.5f};
    ASSERT_GE(TIFFWriteScanline(tif, row, 0, 0), 0);
    TIFFClose(tif);

    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    WorkImage image;
    IOContext context;
    ASSERT_TRUE(TiffCodec().read(file.readAll(), ReadOptions{}, image, context).ok());
    // The test expects NaN and negative infinity to read as black, and positive infinity as white
    // (255); 0.5 reads as 128, since 0.5 × 255 = 127.5 rounds up.
    EXPECT_EQ(qGray(image.Bitmap.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(image.Bitmap.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(image.Bitmap.pixel(2, 0)), 0);
    EXPECT_EQ(qGray(image.Bitmap.pixel(3, 0)), 128);
}

} // namespace
