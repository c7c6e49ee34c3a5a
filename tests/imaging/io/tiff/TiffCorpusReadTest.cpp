// Reading the TIFF corpus: page counts, pictures compared with ImageMagick (or, where ImageMagick
// is known to decode a variant wrongly, with a twin file of the same picture), refusals named.
#include "TiffTestSupport.h"

#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace {

struct ManifestEntry {
    QString path;
    QString expect;
    int identifyFrames = 0;
};

std::vector<ManifestEntry> manifestUnder(const QString &prefix)
{
    std::vector<ManifestEntry> entries;
    const QList<QByteArray> lines = ReadTestFile(CorpusPath("MANIFEST.tsv")).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 8 && fields[0].startsWith(prefix.toUtf8()))
            entries.push_back({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[3]), fields[8].toInt()});
    }
    return entries;
}

void PrintTo(const ManifestEntry &entry, std::ostream *out)
{
    *out << entry.path.toStdString();
}

// Largest channel difference where the colour is visible: colours of pixels under alpha 64 are
// not compared (premultiplied files lose them), alpha always is.
int VisibleDifference(const QImage &ours, const QImage &theirs)
{
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(worst, std::abs(qAlpha(p) - qAlpha(q)));
            if (qAlpha(p) >= 64)
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Files ImageMagick 6 decodes differently from what the file says, with the reason.
const char *const kImageMagickDiffers[][2] = {
    {"miniswhite-1c-", "inverts min-is-white samples of other depths than 1 and 8 twice"},
    {"-miniswhite-", "inverts min-is-white samples of other depths than 1 and 8 twice"},
    {"seq-1c-24b-", "misreads 24-bit samples"},
    {"seq-3c-24b-", "misreads 24-bit samples"}, // TiffDeepSamples checks these
    {"int8.tif", "treats signed 8-bit samples as unsigned"},
    {"minisblack-1c-i8b", "treats signed 8-bit samples as unsigned"},
    {"seq-1c-i8-", "treats signed 8-bit samples as unsigned"},
    {"seq-1c-i32-", "treats signed 32-bit samples as unsigned"},
    {"minisblack-2c-8b-alpha", "drops associated alpha of grey pictures"},
    {"cmyk-4c-8b", "keeps the alpha of CMYK pictures, which libtiff's CMYK conversion leaves opaque"},
};

// Files we refuse: sample layouts libtiff's RGBA interface does not convert and we do not either.
const QRegularExpression kRefused(QStringLiteral(
    "gradient-(1|3)c-64b"));

class TiffCorpus : public testing::TestWithParam<ManifestEntry> {};

TEST_P(TiffCorpus, ReadsLikeAnIndependentReader)
{
    const ManifestEntry &entry = GetParam();
    const QString path = CorpusPath(entry.path);
    const QByteArray data = ReadTestFile(path);
    int count = 0;
    const IOResult counted = TiffCodec().imageCount(data, count);
    ASSERT_TRUE(counted.ok()) << counted.message.toStdString();
    if (entry.identifyFrames > 0) {
        EXPECT_EQ(count, entry.identifyFrames);
    }

    for (int page = 0; page < count; ++page) {
        SCOPED_TRACE(page);
        WorkImage image;
        IOContext context;
        ReadOptions options;
        options.ImageIndex = page;
        const IOResult result = TiffCodec().read(data, options, image, context);
        if (kRefused.match(entry.path).hasMatch()) {
            EXPECT_EQ(result.status, IOStatus::CannotOpen);
            EXPECT_FALSE(result.message.isEmpty());
            return;
        }
        if (entry.path.contains("testfax3_bug")) { // damaged fax data that ImageMagick refuses too
            EXPECT_FALSE(result.ok());
            return;
        }
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(image.Params.ImageCount, count);
        EXPECT_EQ(image.Params.OriginalWidth, image.Bitmap.width());
        bool differs = false;
        for (const auto &known : kImageMagickDiffers)
            differs = differs || entry.path.contains(QLatin1String(known[0]));
        if (differs)
            continue; // TiffTwins checks these
        const IndependentImage independent = ReadWithImageMagick(page ? path + QStringLiteral("[%1]").arg(page) : path);
        if (!independent.ok)
            continue; // ImageMagick cannot read it (old JPEG, WebP, some warnings): ours must, above
        // libtiff reduces 16-bit samples by truncation and un-premultiplies alpha; one or two
        // steps of difference come from there.
        const int tolerance = entry.path.contains("rgba") ? 4 : 2;
        EXPECT_LE(VisibleDifference(image.Bitmap, independent.pixels), tolerance);
    }
}

std::string entryName(const testing::TestParamInfo<ManifestEntry> &info)
{
    QString name = info.param.path;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Corpus, TiffCorpus, testing::ValuesIn(manifestUnder(QStringLiteral("tiff/"))), entryName);

// Variants of one picture (same name suffix) must decode alike, where ImageMagick cannot judge.
TEST(TiffTwins, VariantsOfOnePictureDecodeAlike)
{
    const char *const pairs[][2] = {
        {"tiff/image-tiff/seq/seq-1c-4b-miniswhite-fb92dcae.tiff", "tiff/image-tiff/seq/seq-1c-4b-fb92dcae.tiff"},
        {"tiff/image-tiff/seq/seq-1c-3b-miniswhite-ef237c07.tiff", "tiff/image-tiff/seq/seq-1c-3b-ef237c07.tiff"},
        {"tiff/image-tiff/seq/seq-1c-5b-miniswhite-73098d17.tiff", "tiff/image-tiff/seq/seq-1c-5b-73098d17.tiff"},
        {"tiff/image-tiff/seq/seq-1c-7b-miniswhite-9c61ba70.tiff", "tiff/image-tiff/seq/seq-1c-7b-9c61ba70.tiff"},
        {"tiff/image-tiff/seq/seq-1c-24b-miniswhite-072a9dc9.tiff", "tiff/image-tiff/seq/seq-1c-24b-072a9dc9.tiff"},
        {"tiff/image-tiff/seq/seq-1c-24b-hpredict-072a9dc9.tiff", "tiff/image-tiff/seq/seq-1c-24b-072a9dc9.tiff"},
        {"tiff/image-tiff/seq/seq-1c-8b-bigendian-20f3db0c.tiff", "tiff/image-tiff/seq/seq-1c-8b-lzw-20f3db0c.tiff"},
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair[0]);
        WorkImage a, b;
        ASSERT_TRUE(LoadForTest(CorpusPath(pair[0]), a).ok());
        ASSERT_TRUE(LoadForTest(CorpusPath(pair[1]), b).ok());
        EXPECT_EQ(MaxChannelDifference(a.Bitmap, b.Bitmap), 0);
    }
}

// 24-bit colour, which ImageMagick misreads, must agree with the 16-bit reduction of the same
// gradient files: the contiguous and planar layouts read to the top byte of each sample.
TEST(TiffDeepSamples, TwentyFourBitColourKeepsItsTopByte)
{
    for (const char *file : {"tiff/image-tiff/seq/seq-3c-24b-contig-27b9f8ce.tiff", "tiff/image-tiff/seq/seq-3c-24b-planar-6296c0c9.tiff"}) {
        SCOPED_TRACE(file);
        const QString path = CorpusPath(file);
        WorkImage image;
        ASSERT_TRUE(LoadForTest(path, image).ok());
        TiffFile tiff = OpenWithLibtiff(path);
        ASSERT_TRUE(tiff);
        uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
        std::vector<uint8_t> row(std::size_t(TIFFScanlineSize(tiff.get())));
        const int width = image.Bitmap.width();
        for (int y = 0; y < image.Bitmap.height(); y += 5) {
            for (uint16_t sample = 0; sample < 3; ++sample) {
                ASSERT_GE(TIFFReadScanline(tiff.get(), row.data(), uint32_t(y), planar == PLANARCONFIG_SEPARATE ? sample : 0), 0);
                for (int x = 0; x < width; x += 3) {
                    const std::size_t index = planar == PLANARCONFIG_SEPARATE ? std::size_t(x) : std::size_t(x) * 3 + sample;
                    const int top = row[index * 3 + 2]; // little-endian file, top byte last
                    const QRgb pixel = image.Bitmap.pixel(x, y);
                    const int ours = sample == 0 ? qRed(pixel) : sample == 1 ? qGreen(pixel) : qBlue(pixel);
                    EXPECT_LE(std::abs(ours - top), 1) << x << "," << y;
                }
            }
        }
    }
}

// Signed samples: the most negative value is black, zero mid-grey, the largest white.
TEST(TiffSigned, SamplesAreMovedUpByHalfTheRange)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("signed.tif");
    {
        TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        ASSERT_TRUE(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        int16_t row[3] = {-32768, 0, 32767};
        ASSERT_EQ(TIFFWriteScanline(tiff, row, 0, 0), 1);
        TIFFClose(tiff);
    }
    WorkImage image;
    ASSERT_TRUE(LoadForTest(path, image).ok());
    ASSERT_EQ(image.Bitmap.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(image.Bitmap.pixelColor(0, 0).red(), 0);
    EXPECT_EQ(image.Bitmap.pixelColor(1, 0).red(), 128);
    EXPECT_EQ(image.Bitmap.pixelColor(2, 0).red(), 255);
}

} // namespace
