// EXIF through velmoz-batch between JPEG and TIFF: the camera's tags of the main directory and
// the GPS position travel with --keep-exif and go with --strip-exif, as exiftool reads the files.
#include "imaging/io/ImageIO.h"
#include "support/BatchProgram.h"
#include "support/Exiftool.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A camera's tags: who, with what, and where (south and east, so that the references matter).
const QStringList kCameraTags = {
    "-Make=Velmoz Optics", "-Model=VX 100",       "-Artist=Ana Lima",      "-Copyright=(c) 2026 Ana Lima",
    "-ExposureTime=1/250", "-GPSLatitude=33.8568", "-GPSLatitudeRef=S",     "-GPSLongitude=151.2153",
    "-GPSLongitudeRef=E",
};

class MetadataRun : public ::testing::Test {
protected:
    // A small photo as JPEG and as TIFF, each tagged by exiftool.
    static void SetUpTestSuite()
    {
        sources_ = new QTemporaryDir;
        for (const char *name : {"camera.jpg", "camera.tif"}) {
            WorkImage photo;
            photo.Bitmap = TestPattern(48, 32, QImage::Format_RGB32);
            IOContext context;
            const QString path = source(QString::fromLatin1(name));
            ASSERT_TRUE(SaveImageFile(path, photo, context).ok());
            ASSERT_NO_FATAL_FAILURE(WriteTagsWithExiftool(path, kCameraTags));
        }
    }
    static void TearDownTestSuite() { delete sources_; }

    static QString source(const QString &name) { return sources_->filePath(name); }

    // Converts one source; the tags exiftool reads from the output.
    QJsonObject convert(const QString &name, const QString &format, const QString &exifChoice)
    {
        const QString folder = out_.filePath(format + exifChoice);
        const BatchResult r = RunBatchProgram({"-o", folder, "-f", format, exifChoice, source(name)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ExiftoolTags(folder + u'/' + QFileInfo(name).completeBaseName() + u'.' + format);
    }

    static QTemporaryDir *sources_;
    QTemporaryDir out_;
};

QTemporaryDir *MetadataRun::sources_ = nullptr;

const struct Direction {
    const char *source;
    const char *format;
} kDirections[] = {{"camera.jpg", "tif"}, {"camera.tif", "tif"}, {"camera.tif", "jpg"}, {"camera.jpg", "jpg"}};

TEST_F(MetadataRun, KeptExifHoldsTheCameraAndThePosition)
{
    for (const Direction &d : kDirections) {
        SCOPED_TRACE(std::string(d.source) + " to " + d.format);
        const QJsonObject tags = convert(QString::fromLatin1(d.source), QString::fromLatin1(d.format), "--keep-exif");
        ASSERT_FALSE(tags.isEmpty());
        EXPECT_EQ(tags["EXIF:Make"].toString(), "Velmoz Optics");
        EXPECT_EQ(tags["EXIF:Model"].toString(), "VX 100");
        EXPECT_EQ(tags["EXIF:Artist"].toString(), "Ana Lima");
        EXPECT_EQ(tags["EXIF:Copyright"].toString(), "(c) 2026 Ana Lima");
        EXPECT_NEAR(tags["EXIF:ExposureTime"].toDouble(), 0.004, 1e-6);
        // Composite values are signed by their references.
        EXPECT_NEAR(tags["Composite:GPSLatitude"].toDouble(), -33.8568, 1e-4);
        EXPECT_NEAR(tags["Composite:GPSLongitude"].toDouble(), 151.2153, 1e-4);
    }
}

TEST_F(MetadataRun, StrippedExifLeavesNoCameraTags)
{
    for (const Direction &d : kDirections) {
        SCOPED_TRACE(std::string(d.source) + " to " + d.format);
        const QJsonObject tags = convert(QString::fromLatin1(d.source), QString::fromLatin1(d.format), "--strip-exif");
        ASSERT_FALSE(tags.isEmpty());
        for (const char *key : {"EXIF:Make", "EXIF:Model", "EXIF:Artist", "EXIF:Copyright", "EXIF:ExposureTime",
                                "EXIF:GPSLatitude", "EXIF:GPSLongitude"})
            EXPECT_FALSE(tags.contains(QLatin1String(key))) << key;
    }
}

} // namespace
