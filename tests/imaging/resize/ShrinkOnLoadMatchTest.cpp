// A photo decoded at the reduced scale that covers 1.4 times its output size, as the batch job
// asks, then resampled as the job does it (fit into a box), gives the pixels it gives when decoded
// at full size, within one level of 255 on average. Compared before any lossy save: a JPEG at
// quality 80 turns such small differences in fine detail into two or three times as many.
#include "imaging/io/ImageIO.h"
#include "imaging/resize/TQxResizeManager.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <cstdlib>

namespace {

// Mean absolute difference of the red, green and blue channels, in levels.
double meanRgbDifference(const QImage &a, const QImage &b)
{
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                   std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

// The picture the job would save.
QImage resampled(const QString &source, const TResizeInfo &request, bool shrinkOnLoad, QSize &decoded)
{
    const TQxResizeManager manager;
    ReadOptions options;
    if (shrinkOnLoad)
        options.MinimumSizeFor = [&](QSize full) {
            qint32 w = 0, h = 0;
            manager.GetResampleSize(full.width(), full.height(), &request, w, h);
            return QSize(qCeil(1.4 * w), qCeil(1.4 * h));
        };
    WorkImage image;
    IOContext context;
    EXPECT_TRUE(LoadImageFile(source, options, image, context).ok());
    decoded = image.Bitmap.size();
    EXPECT_TRUE(manager.ResampleImage(&request, image, {}).ok());
    return image.Bitmap;
}

TEST(ShrinkOnLoadMatch, JobOutputStaysWithinOneLevelOfTheFullDecode)
{
    const struct {
        const char *name;
        const char *photo; // 1800 x 1200, or stored on its side
        QSize box;
        QSize decoded; // upright
    } cases[] = {
        {"half", "exif/orientation/Landscape_1.jpg", {600, 600}, {900, 600}},
        {"quarter", "exif/orientation/Landscape_1.jpg", {300, 300}, {450, 300}},
        {"eighth", "exif/orientation/Landscape_1.jpg", {150, 150}, {225, 150}},
        {"half of a photo stored on its side", "exif/orientation/Portrait_6.jpg", {600, 600}, {600, 900}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBySizeInfo size;
        size.Width = float(c.box.width());
        size.Height = float(c.box.height());
        size.Rule = rrFit;
        TResizeInfo request;
        request.PInfo = size;
        const QString photo = CorpusPath(QString::fromLatin1(c.photo));
        QSize shrunkSize, fullSize;
        const QImage shrunk = resampled(photo, request, true, shrunkSize);
        const QImage full = resampled(photo, request, false, fullSize);
        EXPECT_EQ(shrunkSize, c.decoded);
        EXPECT_NE(fullSize, c.decoded);
        ASSERT_FALSE(shrunk.isNull());
        ASSERT_EQ(shrunk.size(), full.size());
        EXPECT_LT(meanRgbDifference(shrunk, full), 1.0);
    }
}

} // namespace
