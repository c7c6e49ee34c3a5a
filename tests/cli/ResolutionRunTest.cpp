// --resolution through velmoz-batch: every format that stores a resolution states the one asked
// for, also where the source's EXIF states another; without it the source's stays. Read by
// ImageMagick, and the EXIF resolution by exiftool.
#include "imaging/io/ImageIO.h"
#include "support/BatchProgram.h"
#include "support/Exiftool.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

constexpr double kSourceDpi = 72;

// Dots per inch as ImageMagick reads them from the file's first image.
QSizeF magickDpi(const QString &path)
{
    Magick::InitializeMagick(nullptr);
    Magick::Image image;
    image.ping(path.toStdString() + "[0]");
    const double perInch = image.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
    return {image.xResolution() * perInch, image.yResolution() * perInch};
}

TEST(ResolutionRun, EveryFormatStatesTheResolutionAskedFor)
{
    QTemporaryDir folder;
    // A plain picture, and a camera's photo whose EXIF states its resolution as well.
    const QStringList sources = {folder.filePath("plain.png"), folder.filePath("camera.jpg")};
    for (const QString &path : sources) {
        WorkImage picture;
        picture.Bitmap = TestPattern(96, 64, QImage::Format_RGB32);
        picture.Params.DpiX = picture.Params.DpiY = kSourceDpi;
        IOContext context;
        ASSERT_TRUE(SaveImageFile(path, picture, context).ok());
    }
    ASSERT_NO_FATAL_FAILURE(
        WriteTagsWithExiftool(sources[1], {"-Make=Velmoz Optics", "-XResolution=72", "-YResolution=72", "-ResolutionUnit=inches"}));

    const struct {
        QStringList options;
        double dpi;
    } requests[] = {{{"--resolution", "300"}, 300}, {{}, kSourceDpi}};
    for (const auto &request : requests) {
        for (const char *format : {"jpg", "png", "tif", "bmp", "psd", "pcx"}) {
            const QString out = folder.filePath(QStringLiteral("%1-%2").arg(QLatin1String(format)).arg(request.dpi));
            const BatchResult r =
                RunBatchProgram(QStringList{"-o", out, "-f", format, "--size", "48x32"} + request.options + sources);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            for (const char *name : {"plain", "camera"}) {
                const QString path = out + u'/' + QLatin1String(name) + u'.' + QLatin1String(format);
                SCOPED_TRACE(QStringLiteral("%1 at %2 dpi").arg(path).arg(request.dpi).toStdString());
                const QSizeF dpi = magickDpi(path);
                EXPECT_NEAR(dpi.width(), request.dpi, 0.05);
                EXPECT_NEAR(dpi.height(), request.dpi, 0.05);
                const QJsonObject tags = ExiftoolTags(path);
                if (tags.contains("EXIF:XResolution")) {
                    EXPECT_NEAR(tags["EXIF:XResolution"].toDouble(), request.dpi, 0.05);
                    EXPECT_NEAR(tags["EXIF:YResolution"].toDouble(), request.dpi, 0.05);
                    EXPECT_EQ(tags["EXIF:ResolutionUnit"].toInt(), 2) << "inches";
                }
            }
        }
    }
}

} // namespace
