// Decoding a JPEG at a reduced scale when it is scaled down a lot anyway changes neither the size
// of any output nor, visibly, its pixels.
#include "support/JobFixture.h"
#include "support/TestFiles.h"

namespace {

class ShrinkOnLoad : public JobFixture {
protected:
    // The job's single output, converted with and without shrink-on-load.
    std::pair<QImage, QImage> bothWays(const QString &source, const TResizeInfo &request)
    {
        std::pair<QImage, QImage> outputs;
        for (const bool shrink : {true, false}) {
            TConvertInfo info = perFileJob({source}, ifPng, &png_);
            info.PSizeInfo = const_cast<TResizeInfo *>(&request);
            engine_.ShrinkOnLoad = shrink;
            EXPECT_EQ(engine_.ConvertImages(info).Converted, 1);
            WorkImage image;
            EXPECT_TRUE(LoadForTest(info.DesFiles[0], image).ok());
            (shrink ? outputs.first : outputs.second) = image.Bitmap;
            QFile::remove(info.DesFiles[0]);
        }
        return outputs;
    }

    TPngFormatInfo png_;
};

TEST_F(ShrinkOnLoad, OutputsKeepTheirSizeAndLook)
{
    const QString photo = picture("photo.jpg", QSize(1600, 1200));
    const QString upright = CorpusPath(QStringLiteral("exif/orientation/Portrait_6.jpg")); // stored turned
    struct Case {
        const char *name;
        QString source;
        quint8 rule;
        QSize box;
        int percent; // > 0: a per-cent request instead of the box
    };
    const Case cases[] = {
        {"fit", photo, rrFit, {200, 150}, 0},
        {"fit, one pixel short", photo, rrFit, {333, 333}, 0},
        {"stretch", photo, rrStretch, {150, 300}, 0},
        {"pad", photo, rrFitAndPad, {300, 300}, 0},
        {"fill", photo, rrFillAndCrop, {120, 300}, 0},
        {"per cent", photo, rrFit, {}, 9},
        {"EXIF-turned photo", upright, rrFit, {160, 160}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBySizeInfo size;
        size.Width = float(c.box.width());
        size.Height = float(c.box.height());
        size.Rule = c.rule;
        TByPercentInfo percent{c.percent, rfBilinear};
        TResizeInfo request;
        request.ResizeType = c.percent > 0 ? rtByPercent : rtBySize;
        request.PInfo = c.percent > 0 ? static_cast<void *>(&percent) : static_cast<void *>(&size);
        const auto [shrunk, full] = bothWays(c.source, request);
        ASSERT_EQ(shrunk.size(), full.size());
        EXPECT_LT(MeanChannelDifference(shrunk, full), 2.0);
    }
}

} // namespace
