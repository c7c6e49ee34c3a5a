// velmoz-batch itself, run as a user would.
#include "imaging/io/ImageIO.h"
#include "support/BatchProgram.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

// Runs the program and reads what it wrote.
class ProgramRun : public ::testing::Test {
protected:
    // Runs the program with these arguments; the result carries its exit code, standard output and
    // standard error.
    BatchResult run(const QStringList &arguments) const { return RunBatchProgram(arguments); }
    QSize sizeOf(const QString &path) const
    {
        // An unreadable output gives an invalid QSize, which then fails the size comparison.
        const IndependentImage image = ReadWithImageMagick(path);
        return image.ok ? QSize(image.width, image.height) : QSize();
    }
    // The out subfolder does not exist beforehand, so a test can check that the program created it
    // or, after a usage error, did not.
    QString out(const QString &name = QString()) const { return out_.path() + QStringLiteral("/out/") + name; }

    QTemporaryDir out_;
};

class BatchRun : public ProgramRun {
protected:
    static void SetUpTestSuite()
    {
        // Built once for the suite on the heap and deleted in TearDownTestSuite; the photos are
        // only read, and each test writes into its own out_.
        photos_ = new QTemporaryDir;
        for (const auto &[name, size] : {std::pair{"land.jpg", QSize(4000, 3000)}, std::pair{"port.jpg", QSize(3000, 4000)},
                                         std::pair{"wide.jpg", QSize(1920, 1080)}}) {
            WorkImage photo;
            photo.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_RGB32);
            IOContext context;
            ASSERT_TRUE(SaveImageFile(photos_->path() + u'/' + QLatin1String(name), photo, context).ok());
        }
    }
    static void TearDownTestSuite() { delete photos_; }

    static QStringList photos()
    {
        return {photos_->path() + QStringLiteral("/land.jpg"), photos_->path() + QStringLiteral("/port.jpg"),
                photos_->path() + QStringLiteral("/wide.jpg")};
    }

    static QTemporaryDir *photos_;
};

QTemporaryDir *BatchRun::photos_ = nullptr;

TEST_F(BatchRun, FitsEachPhotoIntoTheBox)
{
    // Aspect ratio is kept inside 1024 by 768: land, 4000 by 3000, scales by 0.256 to exactly the
    // box; port, 3000 by 4000, scales by 768/4000 = 0.192 to 576 by 768.
    const BatchResult r = run(QStringList{"-o", out(), "-f", "jpg", "--size", "1024x768"} + photos());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3/3 image(s) are converted.\n"));
    EXPECT_EQ(sizeOf(out("land.jpg")), QSize(1024, 768));
    EXPECT_EQ(sizeOf(out("port.jpg")), QSize(576, 768));
    EXPECT_EQ(sizeOf(out("wide.jpg")), QSize(1023, 575));
}

TEST_F(BatchRun, PadsEveryPhotoToTheBox)
{
    // With no -f the outputs keep their JPEG names; -q silences the summary, so standard output is
    // empty.
    const BatchResult r = run(QStringList{"-o", out(), "--size", "1024x768", "--rule", "pad", "-q"} + photos());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    for (const char *name : {"land.jpg", "port.jpg", "wide.jpg"})
        EXPECT_EQ(sizeOf(out(QLatin1String(name))), QSize(1024, 768)) << name;
}

TEST_F(BatchRun, OneDocumentOfEveryPhoto)
{
    // One document counts as one converted image though it holds three pages; tiffinfo prints one
    // TIFF Directory heading per page.
    const BatchResult tif = run(QStringList{"-o", out(), "-f", "tif", "--size", "1024x768", "--one-document", "Album"} + photos());
    EXPECT_EQ(tif.exitCode, 0) << tif.err.toStdString();
    EXPECT_EQ(tif.out, QStringLiteral("1/1 image(s) are converted.\n"));
    QProcess tiffinfo;
    tiffinfo.start(QStringLiteral("tiffinfo"), {out("Album.tif")});
    tiffinfo.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(tiffinfo.readAllStandardOutput()).count(QStringLiteral("TIFF Directory")), 3);

    // pdfinfo must succeed and report three pages for the three photos.
    const BatchResult pdf = run(QStringList{"-o", out(), "-f", "pdf", "--one-document", "Album"} + photos());
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {out("Album.pdf")});
    pdfinfo.waitForFinished(60000);
    EXPECT_EQ(pdfinfo.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

TEST_F(BatchRun, AFolderWithBrokenAndMissingFilesConvertsTheGoodOnes)
{
    // The folder holds a good picture, a text file named .jpg, a PNG cut to its first 60 bytes and
    // a subfolder; a missing file follows as a second source.
    const QString folder = out_.path() + QStringLiteral("/mixed");
    ASSERT_TRUE(ForceFolders(folder + QStringLiteral("/sub")));
    QFile::copy(photos()[2], folder + QStringLiteral("/good.jpg"));
    QFile::copy(photos()[0], folder + QStringLiteral("/sub/deep.jpg"));
    WriteTestFile(folder + QStringLiteral("/broken.jpg"), "not a picture");
    WriteTestFile(folder + QStringLiteral("/truncated.png"), ReadTestFile(CorpusPath(QStringLiteral("png-suite/basn2c08.png"))).left(60));
    const BatchResult r = run({"-o", out(), "-f", "png", "--percent", "10", folder, folder + QStringLiteral("/missing.jpg")});
    // Exit code 1 reports that some sources failed while the rest were converted.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Can not open file:") + folder + QStringLiteral("/broken.jpg"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Source file does't exist.Skip all?"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("truncated.png"))) << r.err.toStdString();
    EXPECT_EQ(FolderEntries(out()), QStringList{"good.png"}) << "no partial file, nothing from sub-folders";

    // -r descends into folders, so the subfolder's picture is converted as well.
    const BatchResult recursive = run({"-o", out(), "-f", "png", "--percent", "10", "-r", "-q", folder + QStringLiteral("/sub")});
    EXPECT_EQ(recursive.exitCode, 0) << recursive.err.toStdString();
    EXPECT_TRUE(FolderEntries(out()).contains(QStringLiteral("deep.png")));
}

TEST_F(BatchRun, UsageErrorsExitWithTwo)
{
    // A non-numeric --quality is a usage error: exit code 2, with the option named on standard
    // error.
    const BatchResult r = run({"-o", out(), "--quality", "abc", photos()[0]});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--quality")));
    const BatchResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("EXIT STATUS")));
}

TEST_F(BatchRun, ACancellingConflictAnswerExitsWithThree)
{
    // The first run writes land.jpg; in the second run it already exists, and the cancel answer
    // ends the run with exit code 3, leaving only that file.
    ASSERT_EQ(run(QStringList{"-o", out(), "-q", photos()[0]}).exitCode, 0);
    const BatchResult again = run(QStringList{"-o", out(), "--on-conflict", "cancel", photos()[0]});
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_EQ(FolderEntries(out()), QStringList{"land.jpg"});
}

// The processing steps, on a small picture whose every pixel tells where it came from.
class StepRun : public ProgramRun {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 20;
    // Red 6x and green 12y stay below 256 on 40 by 20 (at most 234 and 228) and differ for every
    // position, so each pixel names its source coordinate; blue is a fixed 128.
    static QRgb sourceAt(int x, int y) { return qRgb(6 * x, 12 * y, 128); }

    void SetUp() override
    {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.setPixel(x, y, sourceAt(x, y));
        ASSERT_TRUE(ForceFolders(folder()));
        // Saved as PNG so the source is lossless and pixel checks can be exact.
        ASSERT_TRUE(picture.save(folder() + QStringLiteral("/pic.png")));
    }
    QString folder() const { return out_.path() + QStringLiteral("/pics"); }

    // Converts the picture losslessly with the options; the output read by ImageMagick.
    QImage convert(const QString &options, const QString &source = QString())
    {
        // PNG output keeps the result lossless; options are split on spaces, so their values
        // cannot contain spaces.
        const BatchResult r = run(QStringList{"-o", out(), "-f", "png", "-q"} + options.split(u' ', Qt::SkipEmptyParts) +
                                  QStringList{source.isEmpty() ? folder() + QStringLiteral("/pic.png") : source});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const IndependentImage image = ReadWithImageMagick(out(QStringLiteral("pic.png")));
        EXPECT_TRUE(image.ok) << image.error.toStdString();
        // Removing the output lets the next call in the same test write pic.png without meeting an
        // existing file.
        QFile::remove(out(QStringLiteral("pic.png")));
        return image.pixels;
    }
};

// The first pixel that differs from `expected`, or nothing.
std::optional<QPoint> firstMismatch(const QImage &image, const std::function<QRgb(int, int)> &expected)
{
    // Only the low 24 bits are compared, so alpha is ignored.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (expected(x, y) & 0xFFFFFF))
                return QPoint(x, y);
    return std::nullopt;
}

std::string describe(const std::optional<QPoint> &at)
{
    return at ? QStringLiteral("first wrong pixel at %1,%2").arg(at->x()).arg(at->y()).toStdString() : std::string();
}

TEST_F(StepRun, RotationTurnsEveryPictureOfAFolderCounterClockwise)
{
    const struct {
        const char *options;
        std::function<QRgb(int, int)> expected;
    } cases[] = {
        {"--rotate 90", [](int x, int y) { return sourceAt(kWidth - 1 - y, x); }},
        {"--rotate -90", [](int x, int y) { return sourceAt(y, kHeight - 1 - x); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        // A folder source: the angle is found under the name the folder scan gave the picture.
        const QImage turned = convert(QString::fromUtf8(c.options), folder());
        ASSERT_EQ(turned.size(), QSize(kHeight, kWidth)) << "width and height swap";
        EXPECT_EQ(firstMismatch(turned, c.expected), std::nullopt) << describe(firstMismatch(turned, c.expected));
    }
}

TEST_F(StepRun, BorderSurroundsThePictureWithMarginsOfItsColour)
{
    // Margins are given as left, top, right, bottom; with --border-percent, 10,10,5,20 on 40 by 20
    // gives 4, 2, 2, 4.
    const struct {
        const char *options;
        int left, top, right, bottom;
    } cases[] = {
        {"--border 1,2,3,4 --border-color 0000FF", 1, 2, 3, 4},
        // Per cent of the width on the left and right, of the height on top and at the bottom.
        {"--border 10,10,5,20 --border-percent --border-color 0000FF", 4, 2, 2, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const QImage framed = convert(QString::fromUtf8(c.options));
        ASSERT_EQ(framed.size(), QSize(c.left + kWidth + c.right, c.top + kHeight + c.bottom));
        const QRect picture(c.left, c.top, kWidth, kHeight);
        const auto expected = [&](int x, int y) {
            return picture.contains(x, y) ? sourceAt(x - c.left, y - c.top) : qRgb(0, 0, 255);
        };
        EXPECT_EQ(firstMismatch(framed, expected), std::nullopt) << describe(firstMismatch(framed, expected));
    }
}

TEST_F(StepRun, CropKeepsTheAskedRectangle)
{
    // 10 % of height 20 is row 2, 20 % of width 40 is column 8, and 50 % and 25 % give 20 by 5. A
    // ratio crop keeps the largest centred area: 1:1 is 20 by 20 from column 10, and 2:1 turned
    // vertical is 10 by 20 from column 15.
    const struct {
        const char *options;
        QRect kept;
    } cases[] = {
        // Top 10 % and left 20 %, 50 % wide and 25 % high.
        {"--crop 10,20,50,25", QRect(8, 2, 20, 5)},
        {"--crop-ratio 1:1", QRect(10, 0, 20, 20)},
        {"--crop-ratio 1:2", QRect(0, 0, 40, 20)}, // turned to the landscape picture
        {"--crop-ratio 2:1:vertical", QRect(15, 0, 10, 20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const QImage cropped = convert(QString::fromUtf8(c.options));
        ASSERT_EQ(cropped.size(), c.kept.size());
        const auto expected = [&](int x, int y) { return sourceAt(x + c.kept.x(), y + c.kept.y()); };
        EXPECT_EQ(firstMismatch(cropped, expected), std::nullopt) << describe(firstMismatch(cropped, expected));
    }
}

TEST_F(StepRun, GrayscaleAndBrightnessChangeTheColours)
{
    const QImage grey = convert(QStringLiteral("--grayscale"));
    ASSERT_EQ(grey.size(), QSize(kWidth, kHeight));
    // Standard luma weights; each grey pixel must have equal channels within 1 of this value.
    const auto luminance = [](QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = grey.pixel(x, y);
            ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
            ASSERT_NEAR(qRed(c), luminance(sourceAt(x, y)), 1.0) << x << "," << y;
        }
    }

    const QImage brighter = convert(QStringLiteral("--brightness 40"));
    ASSERT_EQ(brighter.size(), QSize(kWidth, kHeight));
    // Brightness adds 40 to each channel and clips at 255, so red 234 at column 39 becomes 255.
    const auto raised = [](int x, int y) {
        const QRgb c = sourceAt(x, y);
        return qRgb(qMin(255, qRed(c) + 40), qMin(255, qGreen(c) + 40), qMin(255, qBlue(c) + 40));
    };
    EXPECT_EQ(firstMismatch(brighter, raised), std::nullopt) << describe(firstMismatch(brighter, raised));
}

TEST_F(StepRun, BadStepOptionsExitWithTwoAndWriteNothing)
{
    const struct {
        const char *options;
        const char *mentions;
    } cases[] = {
        {"--wm-text x --wm-scale 0", "--wm-scale"},
        {"--wm-image /no/such/logo.png", "--wm-image"},
        {"--border 5 --border-color blue", "--border-color"},
        {"--rotate abc", "--rotate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        // Split without skipping empty parts, which holds because these option lines use single
        // spaces.
        const BatchResult r = run(QStringList{"-o", out()} + QString::fromUtf8(c.options).split(u' ') +
                                  QStringList{folder() + QStringLiteral("/pic.png")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.mentions))) << r.err.toStdString();
        // The usage error is found before any output is written, so the out folder is never
        // created.
        EXPECT_FALSE(DirectoryExists(out()));
    }
}

} // namespace

namespace {

TEST_F(StepRun, WatermarksLandWhereAsked)
{
    // A solid 20 by 10 red mark with the 2:1 shape of the box it must fill.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QString mark = out_.path() + QStringLiteral("/mark.png");
    ASSERT_TRUE(red.save(mark));

    // Half the picture's height, bottom right: exactly the box 20,10 .. 39,19.
    const QImage stamped = convert(QStringLiteral("--wm-image %1 --wm-image-align bottom-right --wm-image-scale 50").arg(mark));
    // At height 10 the 2:1 mark is 20 wide, covering columns 20 to 39 and rows 10 to 19 with no
    // partly covered edge pixels.
    const QRect box(20, 10, 20, 10);
    const auto withBox = [&](int x, int y) { return box.contains(x, y) ? qRgb(255, 0, 0) : sourceAt(x, y); };
    EXPECT_EQ(firstMismatch(stamped, withBox), std::nullopt) << describe(firstMismatch(stamped, withBox));

    // Text, centred in half the picture: some letters in the middle, nothing outside it.
    const BatchResult r = run({"-o", out(), "-f", "png", "-q", "--wm-text", "XX", "--wm-color", "FF00FF00", "--wm-align",
                               "center", "--wm-scale", "50", folder() + QStringLiteral("/pic.png")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << "nothing but reports on standard error: " << r.err.toStdString();
    const IndependentImage text = ReadWithImageMagick(out(QStringLiteral("pic.png")));
    ASSERT_TRUE(text.ok);
    // Grows to the bounding box of every pixel that differs from the source.
    QRect changed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((text.pixels.pixel(x, y) & 0xFFFFFF) != (sourceAt(x, y) & 0xFFFFFF))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    // The allowed box, columns 9 to 30 and rows 4 to 15, is the centred 20 by 10 area plus one
    // pixel on each side.
    EXPECT_TRUE(QRect(9, 4, 22, 12).contains(changed)) << changed.x() << "," << changed.y() << " " << changed.width()
                                                       << "x" << changed.height();
}

} // namespace
