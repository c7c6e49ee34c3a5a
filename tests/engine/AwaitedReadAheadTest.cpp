// While the engine waits for a source read ahead on a worker thread, the user interface still
// breathes, and Cancel stops that read instead of waiting for its decode to finish.
#include "engine/SourcePrefetch.h"
#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <tiffio.h>

namespace {

class AwaitedReadAhead : public JobFixture {
protected:
    // A photo whose full decode takes many breaths, made once for the suite.
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        WorkImage image;
        image.Bitmap = TestPattern(kBig.width(), kBig.height(), QImage::Format_RGB32);
        IOContext context;
        ASSERT_TRUE(SaveImageFile(bigPhoto(), image, context).ok());
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static QString bigPhoto() { return folder_->path() + QStringLiteral("/big.jpg"); }

    // The source before the big photo is small, so that the engine is soon waiting for the big
    // one, which is read ahead while the first is written.
    QStringList sources() { return {picture("first.jpg"), bigPhoto(), picture("after.jpg")}; }

    // True while the engine waits for the big photo: its turn has come (the first source was
    // stepped and the event ending that turn went by), but its picture is not in yet.
    bool awaitingBigPhoto(int event)
    {
        if (prompts_.steps == 1 && firstTurnEnd_ < 0)
            firstTurnEnd_ = event;
        return prompts_.steps == 1 && event > firstTurnEnd_ && engine_.WorkImageForTests().Bitmap.size() != kBig;
    }

    static constexpr QSize kBig{6000, 4000};
    static inline QTemporaryDir *folder_ = nullptr;
    int firstTurnEnd_ = -1;
};

TEST_F(AwaitedReadAhead, CancelStopsTheDecodeUnderWay)
{
    SourcePrefetch prefetch;
    prefetch.readAhead({bigPhoto()}, ReadOptions{});
    int asked = 0;
    const std::optional<SourcePrefetch::Loaded> loaded = prefetch.take(bigPhoto(), [&] {
        ++asked;
        return false; // Cancel, at the first breath
    });
    ASSERT_GT(asked, 0) << "the decode ended before the first breath; the photo is too small to show anything";
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->result.status, IOStatus::Aborted) << "the decode was waited for to its end";
    EXPECT_TRUE(loaded->image.Bitmap.isNull());
}

TEST_F(AwaitedReadAhead, TheInterfaceBreathesWhileTheReadIsAwaited)
{
    int breaths = 0;
    prompts_.onEvent = [&](int event) { breaths += awaitingBigPhoto(event) ? 1 : 0; };
    TJpgFormatInfo jpeg;
    const TConvertInfo info = perFileJob(sources(), jpeg);

    EXPECT_EQ(engine_.ConvertImages(info).Converted, 3);
    EXPECT_GT(breaths, 0) << "no events while the big photo was awaited";
    EXPECT_TRUE(prompts_.failures.isEmpty()) << prompts_.failures.join(u'\n').toStdString();
    const IndependentImage written = ReadWithImageMagick(info.DesFiles[1]);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(QSize(written.width, written.height), kBig) << "the picture read ahead arrives whole";
}

// Cancel pressed while the big photo is awaited ends the job there: that photo and every source
// after it stay unwritten, in a job of files as in a document.
enum class JobKind { Files, Document };

class CancelWhileAwaited : public AwaitedReadAhead, public ::testing::WithParamInterface<JobKind> {};

TEST_P(CancelWhileAwaited, EndsTheJobThere)
{
    prompts_.onEvent = [&](int event) {
        if (!prompts_.cancelled)
            prompts_.cancelled = awaitingBigPhoto(event);
    };
    TTiffFormatInfo tiff;
    TPngFormatInfo png;
    const bool document = GetParam() == JobKind::Document;
    const TConvertInfo info = document ? documentJob(sources(), tiff) : perFileJob(sources(), png);

    const TConvertReturnInfo result = engine_.ConvertImages(info);

    ASSERT_TRUE(prompts_.cancelled) << "Cancel was never pressed during the wait";
    EXPECT_FALSE(prompts_.progressOpen);
    EXPECT_EQ(prompts_.steps, 1);
    EXPECT_TRUE(prompts_.failures.isEmpty()) << prompts_.failures.join(u'\n').toStdString();
    EXPECT_TRUE(prompts_.messages.isEmpty());
    if (document) {
        EXPECT_EQ(result.Total, 0) << "a cancelled document reports no total";
        TIFF *tif = TIFFOpen(out(QStringLiteral("Album.tif")).toUtf8().constData(), "r");
        ASSERT_NE(tif, nullptr);
        EXPECT_EQ(TIFFNumberOfDirectories(tif), 1) << "only the first source became a page";
        TIFFClose(tif);
    } else {
        EXPECT_EQ(result.Converted, 1);
        EXPECT_EQ(FolderEntries(out(QString())).join(u' ').toStdString(), "first.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, CancelWhileAwaited, ::testing::Values(JobKind::Files, JobKind::Document),
                         [](const ::testing::TestParamInfo<JobKind> &info) {
                             return info.param == JobKind::Document ? "Document" : "Files";
                         });

} // namespace
