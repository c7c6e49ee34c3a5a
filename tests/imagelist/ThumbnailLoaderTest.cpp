#include "imagelist/ThumbnailDecoder.h"
#include "imagelist/ThumbnailLoader.h"
#include "imaging/io/ImageIO.h"
#include "support/Exiftool.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace {

constexpr QSize kBox(100, 90);

// Runs the event loop until the condition holds; the deadline only keeps a broken build from
// hanging the run, it is no measure of speed.
bool WaitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(120000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Every signal of a loader, in arrival order.
struct Signals {
    explicit Signals(ThumbnailLoader &loader)
    {
        QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [this](const QString &file) { ready << file; });
        QObject::connect(&loader, &ThumbnailLoader::thumbnailFailed, [this](const QString &file) { failed << file; });
    }
    QStringList ready;
    QStringList failed;
};

QImage Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void SaveSolidJpeg(const QString &path, QSize size, QColor colour)
{
    WorkImage image;
    image.Bitmap = Solid(size, colour);
    IOContext context;
    ASSERT_TRUE(SaveImageFile(path, image, context).ok()) << path.toStdString();
}

QColor CentreColour(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // A picture of the given size in the format its extension names.
    QString picture(const QString &name, QSize size = QSize(320, 240)) const
    {
        const QString file = path(name);
        EXPECT_TRUE(SaveTestPicture(file, size).ok()) << name.toStdString();
        return file;
    }

    QStringList pictures(int count, const QString &extension = QStringLiteral("png")) const
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << picture(QStringLiteral("p%1.%2").arg(i).arg(extension), QSize(64, 48));
        return files;
    }

    // The thumbnail of one file from a loader of its own.
    static QImage thumbnailOf(const QString &file, QSize box = kBox)
    {
        ThumbnailLoader loader(box);
        Signals seen(loader);
        loader.request({file});
        EXPECT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
        EXPECT_EQ(seen.ready, QStringList{file});
        return loader.thumbnail(file);
    }

    QTemporaryDir dir;
};

TEST(ThumbnailSize, FitsTheBoxKeepingTheShapeAndNeverEnlarges)
{
    const struct {
        QSize picture;
        QSize expected;
    } cases[] = {
        {{4000, 3000}, {100, 75}}, {{3000, 4000}, {68, 90}}, {{40, 30}, {40, 30}},
        {{100, 90}, {100, 90}},    {{5000, 2}, {100, 1}},    {{0, 10}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThumbnailSize(c.picture, kBox), c.expected) << c.picture.width() << "x" << c.picture.height();
}

// The thumbnail shows the picture an independent reader sees, fitted in the box: for a large
// JPEG (decoded at a reduced scale), for other formats and for a picture smaller than the box.
TEST_F(ThumbnailLoaderTest, ThumbnailShowsThePictureFittedInTheBox)
{
    const struct {
        const char *name;
        QSize size;
        QSize expected;
    } cases[] = {
        {"photo.jpg", {1600, 1200}, {100, 75}},
        {"tall.png", {300, 500}, {54, 90}},
        {"small.bmp", {40, 30}, {40, 30}},
        {"page.tif", {640, 90}, {100, 14}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = picture(QLatin1String(c.name), c.size);
        const QImage thumbnail = thumbnailOf(file);
        ASSERT_EQ(thumbnail.size(), c.expected);
        EXPECT_EQ(thumbnail.format(), QImage::Format_RGB32);

        const IndependentImage independent = ReadWithImageMagick(file);
        ASSERT_TRUE(independent.ok) << independent.error.toStdString();
        const QImage reference = independent.pixels.scaled(c.expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanChannelDifference(thumbnail, reference), 6.0);
    }
}

// Every EXIF orientation gives the same upright thumbnail as the picture stored upright; 5 to 8
// are stored with width and height exchanged.
TEST_F(ThumbnailLoaderTest, ExifOrientationTurnsTheThumbnailUpright)
{
    for (const char *shape : {"Landscape", "Portrait"}) {
        const QImage upright = thumbnailOf(CorpusPath(QStringLiteral("exif/orientation/%1_1.jpg").arg(shape)));
        ASSERT_FALSE(upright.isNull());
        EXPECT_EQ(upright.width() > upright.height(), QLatin1String(shape) == QLatin1String("Landscape"));
        for (int orientation = 2; orientation <= 8; ++orientation) {
            SCOPED_TRACE(QStringLiteral("%1_%2").arg(shape).arg(orientation).toStdString());
            const QImage turned = thumbnailOf(CorpusPath(QStringLiteral("exif/orientation/%1_%2.jpg").arg(shape).arg(orientation)));
            ASSERT_EQ(turned.size(), upright.size());
            EXPECT_LT(MeanChannelDifference(turned, upright), 8.0);
        }
    }
}

// A red photo carrying a blue embedded thumbnail shows which one the list got.
TEST_F(ThumbnailLoaderTest, EmbeddedThumbnailIsUsedOnlyWhenLargeEnoughAndOfTheSameShape)
{
    const struct {
        const char *name;
        QSize photo;
        QSize embedded;
        int orientation;
        QSize expected;
        bool blue;
    } cases[] = {
        {"embedded.jpg", {1600, 1200}, {160, 120}, 1, {100, 75}, true},
        {"turned.jpg", {1600, 1200}, {160, 120}, 6, {68, 90}, true},
        {"too-small.jpg", {1600, 1200}, {80, 60}, 1, {100, 75}, false},
        {"letterboxed.jpg", {1500, 1000}, {160, 120}, 1, {100, 67}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QLatin1String(c.name));
        const QString embedded = path(QStringLiteral("thumbnail-of-") + QLatin1String(c.name));
        ASSERT_NO_FATAL_FAILURE(SaveSolidJpeg(file, c.photo, Qt::red));
        ASSERT_NO_FATAL_FAILURE(SaveSolidJpeg(embedded, c.embedded, Qt::blue));
        ASSERT_NO_FATAL_FAILURE(WriteTagsWithExiftool(
            file, {QStringLiteral("-ThumbnailImage<=") + embedded, QStringLiteral("-Orientation#=%1").arg(c.orientation)}));
        ASSERT_GT(ExiftoolTags(file).value(QStringLiteral("EXIF:ThumbnailLength")).toInt(), 0);

        const QImage thumbnail = thumbnailOf(file);
        EXPECT_EQ(thumbnail.size(), c.expected);
        const QColor centre = CentreColour(thumbnail);
        EXPECT_EQ(centre.blue() > 200 && centre.red() < 50, c.blue) << centre.name().toStdString();
        EXPECT_EQ(centre.red() > 200 && centre.blue() < 50, !c.blue) << centre.name().toStdString();
    }
}

// Files that cannot be decoded are reported once, are not cached and are not decoded again.
TEST_F(ThumbnailLoaderTest, UnreadableFilesFailOnceAndAreNotCached)
{
    const QString garbage = path(QStringLiteral("garbage.jpg"));
    WriteTestFile(garbage, QByteArray("\xFF\xD8\xFF\xE0 this is no picture", 24));
    // Damaged data, a missing file, dimensions over the pixel budget, a corrupt PNG.
    const QStringList files{garbage, path(QStringLiteral("missing.png")),
                            CorpusPath(QStringLiteral("malformed/jpeg/jpeg-decoder-missing-sos.jpg")),
                            CorpusPath(QStringLiteral("malformed/jpeg/jpeg-decoder-max_size.jpg")),
                            CorpusPath(QStringLiteral("png-suite/xc1n0g08.png"))};
    const QString good = picture(QStringLiteral("good.png"));

    ThumbnailLoader loader(kBox);
    Signals seen(loader);
    loader.request(files + QStringList{good});
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(QSet<QString>(seen.failed.begin(), seen.failed.end()), QSet<QString>(files.begin(), files.end()));
    EXPECT_EQ(seen.failed.size(), files.size());
    EXPECT_EQ(seen.ready, QStringList{good});
    EXPECT_EQ(loader.cachedCount(), 1);
    for (const QString &file : files)
        EXPECT_TRUE(loader.thumbnail(file).isNull());

    const int decodes = loader.decodesStarted();
    loader.request(files);
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(loader.decodesStarted(), decodes);
    EXPECT_EQ(seen.failed.size(), files.size());
}

// The most wanted files start first; a new request drops the queued ones no longer wanted while
// those already started finish and are kept.
TEST_F(ThumbnailLoaderTest, ReplacedRequestsDropQueuedWork)
{
    const int threads = std::max(1, QThread::idealThreadCount());
    const QStringList files = pictures(threads + 3);
    ThumbnailLoader loader(kBox);
    Signals seen(loader);
    loader.request(files);
    EXPECT_EQ(loader.decodesStarted(), threads);
    loader.request({files.last(), files.first()});
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));

    const QStringList started = files.mid(0, threads) + QStringList{files.last()};
    EXPECT_EQ(loader.decodesStarted(), started.size());
    EXPECT_EQ(QSet<QString>(seen.ready.begin(), seen.ready.end()), QSet<QString>(started.begin(), started.end()));
    EXPECT_EQ(seen.ready.size(), started.size());
    for (const QString &file : files)
        EXPECT_EQ(loader.thumbnail(file).isNull(), !started.contains(file)) << file.toStdString();
}

TEST_F(ThumbnailLoaderTest, CachedAndDuplicateFilesAreNotDecodedAgain)
{
    const QStringList files = pictures(3);
    ThumbnailLoader loader(kBox);
    Signals seen(loader);
    loader.request(files + files);
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    loader.request(files);
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(loader.decodesStarted(), 3);
    EXPECT_EQ(seen.ready.size(), 3);
}

// A file forgotten or cleared while it decodes gives no signal and leaves nothing cached; asked
// for again, it decodes afresh and is reported once.
TEST_F(ThumbnailLoaderTest, ForgetAndClearDuringDecodeGiveNoSignal)
{
    const QString photo = picture(QStringLiteral("photo.jpg"), QSize(1600, 1200));
    const QString other = picture(QStringLiteral("other.jpg"), QSize(1600, 1200));
    ThumbnailLoader loader(kBox);
    Signals seen(loader);

    loader.request({photo, other});
    loader.forget(photo);
    loader.clear();
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_TRUE(seen.ready.isEmpty());
    EXPECT_TRUE(seen.failed.isEmpty());
    EXPECT_EQ(loader.cachedCount(), 0);

    loader.request({photo});
    loader.forget(photo);
    loader.request({photo});
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(seen.ready, QStringList{photo});
    EXPECT_FALSE(loader.thumbnail(photo).isNull());

    loader.forget(photo);
    EXPECT_TRUE(loader.thumbnail(photo).isNull());
    EXPECT_EQ(loader.cachedCount(), 0);
}

// Destroyed with decodes running and queued, the loader waits for its workers and nothing
// reaches the receivers afterwards (ASan and the signal count catch a late delivery).
TEST_F(ThumbnailLoaderTest, DestroyedWithWorkInFlight)
{
    const QStringList files = pictures(6, QStringLiteral("jpg"));
    QStringList ready;
    {
        auto loader = std::make_unique<ThumbnailLoader>(kBox);
        QObject::connect(loader.get(), &ThumbnailLoader::thumbnailReady, [&](const QString &file) { ready << file; });
        loader->request(files);
        ASSERT_GT(loader->decodesStarted(), 0);
    }
    QCoreApplication::processEvents();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ready.isEmpty());
}

// Paused, the loader starts nothing new; decodes already running finish; resumed, it works
// through the queue.
TEST_F(ThumbnailLoaderTest, PauseHoldsNewWork)
{
    const int threads = std::max(1, QThread::idealThreadCount());
    const QStringList files = pictures(threads + 2);
    ThumbnailLoader loader(kBox);
    Signals seen(loader);

    loader.setPaused(true);
    loader.request(files.mid(0, 1));
    EXPECT_EQ(loader.decodesStarted(), 0);
    loader.setPaused(false);
    loader.request(files);
    loader.setPaused(true);
    EXPECT_TRUE(loader.isPaused());
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(loader.decodesStarted(), threads);
    EXPECT_EQ(seen.ready.size(), threads);

    loader.setPaused(false);
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(seen.ready.size(), files.size());
}

// The cache keeps at most its limit, dropping the least recently used thumbnail first; a
// request counts as a use of the cached files it names.
TEST_F(ThumbnailLoaderTest, CacheKeepsTheMostRecentlyUsedWithinItsLimit)
{
    const QStringList files = pictures(8);
    ThumbnailLoader loader(kBox);
    Signals seen(loader);
    loader.setCacheLimit(3);
    loader.request(files.mid(0, 6));
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(seen.ready.size(), 6);
    EXPECT_EQ(loader.cachedCount(), 3);

    const QStringList kept = seen.ready.mid(3);
    loader.thumbnail(kept[0]);
    loader.request({kept[1], files[6]});
    ASSERT_TRUE(WaitUntil([&] { return loader.isIdle(); }));
    EXPECT_EQ(loader.cachedCount(), 3);
    for (const QString &file : {kept[0], kept[1], files[6]})
        EXPECT_FALSE(loader.thumbnail(file).isNull()) << file.toStdString();
    EXPECT_TRUE(loader.thumbnail(kept[2]).isNull());

    // The bytes bound the cache too: room for two of these thumbnails.
    const qsizetype each = loader.thumbnail(files[6]).sizeInBytes();
    loader.setCacheLimit(3, 2 * each + each / 2);
    EXPECT_EQ(loader.cachedCount(), 2);
    EXPECT_EQ(loader.cachedBytes(), 2 * each);
    EXPECT_FALSE(loader.thumbnail(files[6]).isNull()); // read last above
    EXPECT_TRUE(loader.thumbnail(kept[0]).isNull());

    loader.forget(files[6]);
    EXPECT_EQ(loader.cachedBytes(), each);
    loader.clear();
    EXPECT_EQ(loader.cachedBytes(), 0);
}

} // namespace
