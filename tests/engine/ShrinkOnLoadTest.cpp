// Decoding a JPEG at a reduced scale when it is scaled down a lot anyway changes neither the size
// of any output nor, visibly, its pixels.
#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Converts one source twice, with ShrinkOnLoad on and then off, and compares the two outputs; the
// job builders, picture and out come from JobFixture.
class ShrinkOnLoad : public JobFixture {
protected:
    // The job's single output, converted with and without shrink-on-load.
    std::pair<QImage, QImage> bothWays(const QString &source, const TResizeInfo &request)
    {
        // first holds the shrink-on-load output and second the full decode; the same engine_ is
        // reused, only its ShrinkOnLoad flag changing between runs.
        std::pair<QImage, QImage> outputs;
        for (const bool shrink : {true, false}) {
            TConvertInfo info = perFileJob({source}, png_);
            // PSizeInfo takes a non-const pointer, hence the cast away from the const request.
            info.PSizeInfo = const_cast<TResizeInfo *>(&request);
            engine_.ShrinkOnLoad = shrink;
            EXPECT_EQ(engine_.ConvertImages(info).Converted, 1);
            WorkImage image;
            EXPECT_TRUE(LoadForTest(info.DesFiles[0], image).ok());
            (shrink ? outputs.first : outputs.second) = image.Bitmap;
            // Removing the output lets the second run write the same destination without meeting
            // an existing file.
            QFile::remove(info.DesFiles[0]);
        }
        return outputs;
    }

    TPngFormatInfo png_;
};

TEST_F(ShrinkOnLoad, OutputsKeepTheirSizeAndLook)
{
    // photo is 1600 x 1200, so every box below scales it down a lot; the per-cent case asks for 9
    // %, which is 144 x 108.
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
        if (c.percent > 0)
            request.PInfo = percent;
        else
            request.PInfo = size;
        // Sizes must match exactly, while pixels may differ by under 2 per channel on average,
        // allowing for the reduced-scale decode.
        const auto [shrunk, full] = bothWays(c.source, request);
        ASSERT_EQ(shrunk.size(), full.size());
        EXPECT_LT(MeanChannelDifference(shrunk, full), 2.0);
    }
}

TEST_F(ShrinkOnLoad, DocumentPagesKeepTheirSize)
{
    const QStringList sources = {picture("wide.jpg", QSize(1600, 1200)), picture("tall.jpg", QSize(900, 1800))};
    TBySizeInfo size;
    size.Width = 200;
    size.Height = 150;
    size.Rule = rrFit;
    TResizeInfo request;
    request.PInfo = size;

    // The pages of a TIFF are resampled, so they may be decoded small.
    TTiffFormatInfo tiff;
    // The loop runs the full decode first, writing full.tif, then the shrunk one, writing
    // shrunk.tif; both files remain for the page comparison.
    QList<QImage> pages[2]; // [1] with shrink-on-load
    for (const bool shrink : {false, true}) {
        const QString name = shrink ? QStringLiteral("shrunk") : QStringLiteral("full");
        TConvertInfo info = documentJob(sources, tiff, name);
        info.PSizeInfo = &request;
        engine_.ShrinkOnLoad = shrink;
        ASSERT_EQ(engine_.ConvertImages(info).Converted, 1);
        for (int k = 0; k < 2; ++k) {
            WorkImage page;
            ReadOptions options;
            // ImageIndex picks page k of the written TIFF.
            options.ImageIndex = k;
            ASSERT_TRUE(LoadForTest(out(name + QStringLiteral(".tif")), page, options).ok());
            pages[shrink] << page.Bitmap;
        }
    }
    for (int k = 0; k < 2; ++k) {
        // A fit into the 200 x 150 box may be no wider than 200 for either page.
        EXPECT_LE(pages[1][k].width(), 200);
        ASSERT_EQ(pages[1][k].size(), pages[0][k].size());
        EXPECT_LT(MeanChannelDifference(pages[1][k], pages[0][k]), 2.0);
    }

    // A PDF page holds the whole picture, however large the request: nothing may be decoded small.
    TPdfFormatInfo pdf;
    TConvertInfo info = documentJob(sources, pdf);
    info.PSizeInfo = &request;
    engine_.ShrinkOnLoad = true;
    ASSERT_EQ(engine_.ConvertImages(info).Converted, 1);
    QProcess list;
    // pdfimages -list prints one row per embedded image with page, image number, type, width and
    // height; the patterns require 1600 x 1200 on page 1 and 900 x 1800 on page 2, the sources'
    // full sizes despite the 200 x 150 request.
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out(QStringLiteral("Album.pdf"))});
    // Waits up to 60 seconds for the listing.
    ASSERT_TRUE(list.waitForFinished(60000));
    const QString listed = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+0\\s+image\\s+1600\\s+1200\\s")))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("\\n\\s*2\\s+1\\s+image\\s+900\\s+1800\\s")))) << listed.toStdString();
}

} // namespace
