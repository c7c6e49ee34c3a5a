// Jobs as the window and velmoz-batch build them, and jobs the engine must refuse rather than
// run otherwise than asked.
#include "engine/ConversionJob.h"

#include "engine/TQxImageManager.h"
#include "imaging/io/ImageIO.h"
#include "support/FakePrompts.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Fixture that gives each test a temporary folder for the source and outputs, and fake prompts
// that record what the engine would tell the user instead of showing it.
class ConversionJobTest : public ::testing::Test {
protected:
    // Writes a 400 x 300 RGB32 test pattern as photo.png in the temporary folder and returns its
    // path; a failed save fails the test but the path is still returned.
    QString source()
    {
        WorkImage photo;
        photo.Bitmap = TestPattern(400, 300, QImage::Format_RGB32);
        IOContext context;
        const QString path = dir_.path() + QStringLiteral("/photo.png");
        EXPECT_TRUE(SaveImageFile(path, photo, context).ok());
        return path;
    }
    // The output path without an extension; each test appends the extension that matches its job's
    // format.
    QString out() const { return dir_.path() + QStringLiteral("/out"); }

    QTemporaryDir dir_;
    FakePrompts prompts_;
};

TEST_F(ConversionJobTest, AJobOfTheBuilderResizesAsAsked)
{
    // No resize service is installed before the job, so any service seen while the job runs can
    // only have come from the job.
    ASSERT_EQ(ResizeManagerInstance(), nullptr);
    {
        ConversionJob job;
        TBySizeInfo box;
        box.Width = 80;
        box.Height = 60;
        job.setResize(box);
        job.setFormat(TPngFormatInfo{});
        job.info().SrcFiles = {source()};
        job.info().DesFiles = {out() + QStringLiteral(".png")};
        job.info().ImageCount = 1;
        // check() holds no value when the job can be carried out; a value would be the reason for
        // refusing it.
        EXPECT_FALSE(job.check().has_value());
        TQxImageManager engine(prompts_);
        EXPECT_EQ(engine.ConvertImages(job.info()).Converted, 1);
        WorkImage written;
        ASSERT_TRUE(LoadForTest(job.info().DesFiles[0], written).ok());
        // The written file has exactly the box's size; 80 x 60 keeps the 4:3 shape of the 400 x
        // 300 source.
        EXPECT_EQ(written.Bitmap.size(), QSize(80, 60));
    }
    // Once the job has left its scope, both service accessors are null again, so the services the
    // job supplied live only as long as the job.
    EXPECT_EQ(ResizeManagerInstance(), nullptr) << "the job's services end with it";
    EXPECT_EQ(BorderManagerInstance(), nullptr);
}

TEST_F(ConversionJobTest, AJobLeavesTheProgramsOwnServicesInPlace)
{
    // A resize manager installed by the program itself, before any job exists.
    TQxResizeManager programWide;
    SetResizeManagerInstance(&programWide);
    {
        ConversionJob job;
        // The job keeps the program's resize manager instead of putting its own in its place, but
        // it still supplies a border manager while it exists.
        EXPECT_EQ(ResizeManagerInstance(), &programWide);
        EXPECT_NE(BorderManagerInstance(), nullptr);
    }
    EXPECT_EQ(ResizeManagerInstance(), &programWide);
    EXPECT_EQ(BorderManagerInstance(), nullptr);
    // Resets the global so that later tests start from null, as AJobOfTheBuilderResizesAsAsked
    // asserts.
    SetResizeManagerInstance(nullptr);
}

// Records that cannot be carried out as asked: the job is refused with its reason, and nothing
// is written, instead of a job that runs at the wrong size or with other options.
TEST_F(ConversionJobTest, AJobTheEngineCannotCarryOutIsRefusedWithTheReason)
{
    TBySizeInfo box;
    box.Width = 80;
    box.Height = 60;
    TResizeInfo resize;
    resize.PInfo = box;
    TBorderInfo border;
    border.ApplyBorder = true;
    border.Left = 5;
    const TFormatInfo png = TPngFormatInfo{};
    TJpgFormatInfo jpeg;
    // Quality 0 and compression 8 are values this test expects the engine to refuse; the reason
    // texts below name the options "--quality" and "--compression".
    jpeg.Quality = 0;
    TPdfFormatInfo pdf;
    pdf.Compression = 8;
    const TFormatInfo quality0 = jpeg;
    const TFormatInfo pdfCompression8 = pdf;
    const struct {
        const char *name;
        std::function<void(TConvertInfo &)> set;
        const char *reason;
    } cases[] = {
        {"a resize without a resize service", [&](TConvertInfo &i) { i.PSizeInfo = &resize; }, "resize"},
        {"a border without a border service", [&](TConvertInfo &i) { i.PBorder = &border; }, "border"},
        {"a record of another format", [&](TConvertInfo &i) { i.PFormatInfo = &png; }, "png"},
        {"a JPEG quality of 0", [&](TConvertInfo &i) { i.PFormatInfo = &quality0; }, "--quality"},
        {"a PDF compression of 8", [&](TConvertInfo &i) { i.Format = ifPdf, i.PFormatInfo = &pdfCompression8; },
         "--compression"},
    };
    // The source is written once and shared by every case.
    const QString photo = source();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a plain JPEG job and changes one thing; no resize or border
        // service is installed here, so the first two cases have no service to carry their records
        // out.
        TConvertInfo info;
        info.Format = ifJpg;
        info.SrcFiles = {photo};
        info.DesFiles = {out() + QStringLiteral(".jpg")};
        info.ImageCount = 1;
        c.set(info);
        // Fresh prompts for each case, so the single message checked below belongs to this case
        // alone.
        prompts_ = FakePrompts{};
        TQxImageManager engine(prompts_);
        const TConvertReturnInfo result = engine.ConvertImages(info);
        EXPECT_EQ(result.Converted, 0);
        EXPECT_FALSE(PathEntryExists(info.DesFiles[0]));
        ASSERT_EQ(prompts_.messages.size(), 1);
        EXPECT_EQ(prompts_.messages[0].id, MessageId::JobRefused);
        // The refusal must name what it cannot do, for example "png" when a PNG record is given to
        // a JPEG job.
        EXPECT_TRUE(prompts_.messages[0].text.contains(QLatin1String(c.reason))) << prompts_.messages[0].text.toStdString();
    }
}

} // namespace
