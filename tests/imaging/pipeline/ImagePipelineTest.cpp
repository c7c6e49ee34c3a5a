/*
 * Tests ImagePipeline one step at a time, and through ProcessImage, on a WorkImage that the
 * fixture fills the way a load would. Each test builds a TConvertInfo whose pointers refer to
 * request records on the test's own stack, so those records must live until the calls return.
 * SetUp installs the resize manager for every test, and TearDown clears both manager instances, so
 * a border service set inside one test cannot reach the next. Several tests follow FBlankScale,
 * the share of each axis of the box still left for padding, from resampling through rotation and
 * borders.
 */
#include "imaging/pipeline/ImagePipeline.h"
#include "imaging/pipeline/TQxBorderManager.h"
#include "imaging/resize/TQxResizeManager.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

// A work image of a flat colour as a load leaves it, and the program-wide managers for the test.
class Pipeline : public ::testing::Test {
protected:
    void SetUp() override { SetResizeManagerInstance(&resize_); }
    // Both instances are cleared because the border test installs its own manager, and the resize
    // manager is a fixture member that is destroyed after each test.
    void TearDown() override
    {
        SetResizeManagerInstance(nullptr);
        SetBorderManagerInstance(nullptr);
    }
    // Records the original size in Params as well as setting the bitmap, because steps may read
    // the size from either place.
    void load(int width, int height, QRgb color = qRgb(200, 40, 40))
    {
        image_.Bitmap = QImage(width, height, QImage::Format_RGB32);
        image_.Bitmap.fill(color);
        image_.Params.OriginalWidth = width;
        image_.Params.OriginalHeight = height;
    }
    // Assigns the current size_ into the request, so any size_ field such as Resolution must be
    // set before this call to reach the pipeline.
    TResizeInfo boxRequest(quint8 rule, int width = 1024, int height = 768)
    {
        size_.Width = float(width);
        size_.Height = float(height);
        size_.Rule = rule;
        TResizeInfo info;
        info.PInfo = size_;
        return info;
    }

    TQxResizeManager resize_;
    TBySizeInfo size_;
    WorkImage image_;
    // Declared after image_ so that image_ is constructed first; members initialise in declaration
    // order, and the pipeline works on this image.
    ImagePipeline pipeline_{image_};
};

TEST_F(Pipeline, FitAndPadLeavesTheBlankSharesForTheMargins)
{
    // Fitting 1920x1080 into a 1024x768 box gives 1023x575. The blank shares are then (1024 -
    // 1023) / 1024 across and (768 - 575) / 768 = 193 / 768 down, and ResizeStep pads back up to
    // the full box.
    load(1920, 1080);
    TResizeInfo request = boxRequest(rrFitAndPad);
    TConvertInfo job;
    job.PSizeInfo = &request;
    ASSERT_TRUE(pipeline_.ResampleStep(job).ok());
    EXPECT_EQ(image_.Bitmap.size(), QSize(1023, 575));
    EXPECT_FLOAT_EQ(pipeline_.FBlankScale.x, 1.0f / 1024);
    EXPECT_FLOAT_EQ(pipeline_.FBlankScale.y, 193.0f / 768);
    ASSERT_TRUE(pipeline_.ResizeStep(job).ok());
    EXPECT_EQ(image_.Bitmap.size(), QSize(1024, 768));
}

TEST_F(Pipeline, OriginalSizeAndDocumentFlagsLeaveTheSize)
{
    load(640, 480);
    // A default TResizeInfo asks for the original size, so even kAllSteps leaves 640x480 and both
    // blank shares stay zero.
    TResizeInfo original;
    TConvertInfo job;
    job.PSizeInfo = &original;
    EXPECT_TRUE(pipeline_.ProcessImage(kAllSteps, 0, job).ok());
    EXPECT_EQ(image_.Bitmap.size(), QSize(640, 480));
    EXPECT_EQ(pipeline_.FBlankScale.x, 0);
    EXPECT_EQ(pipeline_.FBlankScale.y, 0);

    TResizeInfo pad = boxRequest(rrFitAndPad, 100, 100);
    job.PSizeInfo = &pad;
    // The same 100x100 pad request under kDocumentSteps changes nothing; only kAllSteps resamples
    // and pads.
    EXPECT_TRUE(pipeline_.ProcessImage(kDocumentSteps, 0, job).ok());
    EXPECT_EQ(image_.Bitmap.size(), QSize(640, 480)) << "PDF pages are neither resampled nor padded";
    EXPECT_TRUE(pipeline_.ProcessImage(kAllSteps, 0, job).ok());
    EXPECT_EQ(image_.Bitmap.size(), QSize(100, 100));
}

TEST_F(Pipeline, ACorrectionOfZerosChangesNoPixel)
{
    image_.Bitmap = TestPattern(64, 48, QImage::Format_RGB32);
    const QImage before = image_.Bitmap;
    TCorrectionInfo zeros;
    ImagePipeline::ProcCorrection(&zeros, &image_);
    EXPECT_EQ(MaxChannelDifference(image_.Bitmap, before), 0);
    // A null correction record or a null image must be accepted without touching anything; these
    // two calls only have to return.
    ImagePipeline::ProcCorrection(nullptr, &image_);
    ImagePipeline::ProcCorrection(&zeros, nullptr);
}

TEST_F(Pipeline, BlurAtTheReferenceWidthKeepsTheSize)
{
    // The width of 3000 is the one the test name calls the reference width. A Blur of 3 there must
    // soften the pattern (mean change over 1 level) and keep the size.
    image_.Bitmap = TestPattern(3000, 200, QImage::Format_RGB32);
    const QImage before = image_.Bitmap;
    TCorrectionInfo blur;
    blur.Blur = 3;
    ImagePipeline::ProcCorrection(&blur, &image_);
    EXPECT_EQ(image_.Bitmap.size(), QSize(3000, 200));
    EXPECT_GT(MeanChannelDifference(image_.Bitmap, before), 1) << "the hard edges are softened";
}

TEST_F(Pipeline, TheBorderStepAddsMarginsOnlyThroughTheBorderService)
{
    const struct {
        qint32 method;
        QSize withService;
    } cases[] = {{0, QSize(120, 70)}, {1, QSize(120, 60)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        TBorderInfo border;
        border.ApplyBorder = true;
        border.BorderMethod = c.method;
        border.Left = border.Right = border.Top = border.Bottom = 10;
        // The colour value keeps red in its low byte, and the check below expects qRgb(255, 0, 0)
        // in the corners.
        border.Color = 0x000000FF; // red
        TConvertInfo job;
        job.PBorder = &border;

        // Reloading each case resets the bitmap to 100x50 blue, so the first BorderStep call shows
        // that without a service the image stays as it is.
        load(100, 50, qRgb(0, 0, 255));
        pipeline_.BorderStep(job);
        EXPECT_EQ(image_.Bitmap.size(), QSize(100, 50)) << "no border service: no margins";

        TQxBorderManager borders;
        SetBorderManagerInstance(&borders);
        pipeline_.BorderStep(job);
        // Cleared right away so that the next case starts again without a border service.
        SetBorderManagerInstance(nullptr);
        ASSERT_EQ(image_.Bitmap.size(), c.withService);
        EXPECT_EQ(image_.Bitmap.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image_.Bitmap.pixel(c.withService.width() - 1, c.withService.height() - 1), qRgb(255, 0, 0));
        EXPECT_EQ(image_.Bitmap.pixel(c.withService.width() / 2, c.withService.height() / 2), qRgb(0, 0, 255));
        // The border belongs to the picture area; only margins still to come from the fit-and-pad
        // rule count as blank, and without a size request there are none.
        EXPECT_EQ(pipeline_.FBlankScale.x, 0);
        EXPECT_EQ(pipeline_.FBlankScale.y, 0);
    }
}

TEST_F(Pipeline, RotationFollowsTheListExactlyAndSwapsTheBlankShares)
{
    load(40, 20);
    TRotateInfoList list;
    list.InfoList.append({QStringLiteral("/photos/A.jpg"), 90});
    pipeline_.FBlankScale = {0.25f, 0.5f};
    // The path is matched exactly, so the lower-case name does not find the entry, and neither the
    // image nor the shares change.
    pipeline_.RotateStep(QStringLiteral("/photos/a.jpg"), &list);
    EXPECT_EQ(image_.Bitmap.size(), QSize(40, 20)) << "another letter case does not match";
    EXPECT_FLOAT_EQ(pipeline_.FBlankScale.x, 0.25f);
    // A 90 degree turn makes 40x20 into 20x40 and swaps the shares, so x = 0.25 and y = 0.5 become
    // 0.5 and 0.25.
    pipeline_.RotateStep(QStringLiteral("/photos/A.jpg"), &list);
    EXPECT_EQ(image_.Bitmap.size(), QSize(20, 40));
    EXPECT_FLOAT_EQ(pipeline_.FBlankScale.x, 0.5f);
    EXPECT_FLOAT_EQ(pipeline_.FBlankScale.y, 0.25f);
    list.InfoList[0].Angle = 180;
    // The image is already 20x40 here, and a half turn leaves it and the shares as they were.
    pipeline_.RotateStep(QStringLiteral("/photos/A.jpg"), &list);
    EXPECT_FLOAT_EQ(pipeline_.FBlankScale.x, 0.5f) << "a half turn keeps the shares";
}

TEST_F(Pipeline, AutomaticAndManualCrop)
{
    const struct {
        TCropOrientation orientation;
        QSize expected;
    } automatic[] = {{coFit, QSize(3000, 4000)}, {coHorizontal, QSize(3000, 2250)}, {coVertical, QSize(3000, 4000)}};
    for (const auto &c : automatic) {
        SCOPED_TRACE(int(c.orientation));
        QImage portrait(3000, 4000, QImage::Format_Grayscale8);
        // Each row holds y / 16, so the grey value of the first kept row shows where the crop
        // started.
        for (int y = 0; y < 4000; ++y)
            std::fill_n(portrait.scanLine(y), 3000, uchar(y / 16));
        image_.Bitmap = portrait;
        TCropAutoInfo ratio{0, 4, 3, c.orientation};
        TCropInfo crop{&ratio, nullptr};
        pipeline_.CropStep(&crop);
        ASSERT_EQ(image_.Bitmap.size(), c.expected);
        // Centred: the first row kept is (4000 - height) / 2.
        EXPECT_EQ(qGray(image_.Bitmap.pixel(0, 0)), ((4000 - c.expected.height()) / 2) / 16);
    }

    image_.Bitmap = TestPattern(1000, 800, QImage::Format_RGB32);
    const QImage source = image_.Bitmap;
    // On 1000x800 the four values act as percentages: 10 gives the origin (100, 80), and 50 gives
    // an extent of 500x400 whose last pixel is (599, 479).
    TCropManualInfo manual{10, 10, 50, 50};
    TCropAutoInfo ignored{0, 1, 1, coFit};
    TCropInfo both{nullptr, &manual};
    pipeline_.CropStep(&both);
    ASSERT_EQ(image_.Bitmap.size(), QSize(500, 400));
    EXPECT_EQ(image_.Bitmap.pixel(0, 0), source.pixel(100, 80));
    EXPECT_EQ(image_.Bitmap.pixel(499, 399), source.pixel(599, 479));

    image_.Bitmap = source;
    // With both records set, the 1:1 automatic crop applies and gives 800x800; the manual
    // rectangle is not used.
    both.PCropAuto = &ignored;
    pipeline_.CropStep(&both);
    EXPECT_EQ(image_.Bitmap.size(), QSize(800, 800)) << "the automatic crop wins";
}

TEST_F(Pipeline, TheWatermarkHookRunsWithTheIndexAndTheFormatStepLast)
{
    load(30, 20);
    // Resolution 300 is set on size_ before boxRequest so that it reaches the request; after the
    // run it appears as DpiX.
    size_.Resolution = 300;
    TResizeInfo request = boxRequest(rrStretch, 60, 40);
    TPngFormatInfo png;
    // A 24-bit PNG colour mode leads to SamplesPerPixel of 3 in the image parameters.
    png.ColorMode = 1; // 24-bit
    const TFormatInfo record = png;
    TConvertInfo job;
    job.PSizeInfo = &request;
    job.Format = ifPng;
    job.PFormatInfo = &record;
    QList<qint32> calls;
    QSize sizeAtWatermark;
    // The hook receives the index passed to ProcessImage and records the bitmap size at that
    // moment. It sees 60x40, so it runs after the stretch to 60x40.
    pipeline_.WatermarkStep = [&](qint32 index, const TConvertInfo &) {
        calls << index;
        sizeAtWatermark = image_.Bitmap.size();
    };
    EXPECT_TRUE(pipeline_.ProcessImage(kAllSteps, 7, job).ok());
    EXPECT_EQ(calls, QList<qint32>{7});
    EXPECT_EQ(sizeAtWatermark, QSize(60, 40));
    EXPECT_EQ(image_.Params.DpiX, 300);
    EXPECT_EQ(image_.Params.SamplesPerPixel, 3);

    // A resolution of -1 must leave DpiX alone. boxRequest is called again so that the new value
    // reaches the request.
    size_.Resolution = -1;
    request = boxRequest(rrStretch, 60, 40);
    image_.Params.DpiX = 72;
    // The psWatermark bit is masked out, so the hook must not run a second time.
    EXPECT_TRUE(pipeline_.ProcessImage(kAllSteps & ~psWatermark, 0, job).ok());
    EXPECT_EQ(image_.Params.DpiX, 72) << "a resolution of -1 leaves the file's";
    EXPECT_EQ(calls.size(), 1);
}

} // namespace
