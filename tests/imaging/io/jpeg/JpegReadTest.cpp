/*
 * Tests JPEG decoding through the codec's read path, comparing against ImageMagick and against
 * files built here with chosen markers. Corpus, shrink-on-load and camera-size cases run as
 * parameterised suites named after each case's name field. Small EXIF and Photoshop blocks are
 * assembled byte by byte, and JpegWithMarkers places them after the JFIF header of a freshly
 * encoded picture. Further tests cover stored resolution, the memory claim made for a shrunk
 * decode, EXIF orientation, metadata extraction, salvage of damaged or truncated files, and
 * aborting from the progress callback.
 */
#include "JpegTestSupport.h"

#include "imaging/io/PixelBudget.h"
#include "imaging/io/jpeg/JpegEncoder.h"
#include "imaging/io/metadata/Exif.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

namespace {

// ---- Decoding the corpus against ImageMagick ------------------------------------------------

struct CorpusCase {
    const char *name; // test name
    const char *path; // below the corpus folder
    // True for single-channel files. Their decode must be Grayscale8, and every other file's
    // RGB32.
    bool grey;
};

// gtest calls this to print a parameter in failure messages, showing the path rather than the
// struct's raw bytes.
void PrintTo(const CorpusCase &c, std::ostream *os)
{
    *os << c.path;
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores.
const CorpusCase kCorpus[] = {
    {"baseline", "jpeg/libjpeg-turbo/testorig.jpg", false},
    {"baseline_interleaved", "jpeg/libjpeg-turbo/testimgint.jpg", false},
    {"arithmetic", "jpeg/libjpeg-turbo/testimgari.jpg", false},
    {"progressive", "jpeg/mozilla/jpg-progressive.jpg", false},
    {"progressive_peacock", "jpeg/wuffs/peacock.progressive.jpeg", false},
    {"optimized_huffman", "jpeg/wuffs/peacock.optimize.jpeg", false},
    {"grey", "jpeg/mozilla/jpg-gray.jpg", true},
    {"grey_peacock", "jpeg/wuffs/peacock.grayscale.jpeg", true},
    {"grey_sampling2x2", "jpeg/jpeg-decoder/grayscale_16x24_sampling2x2.jpg", true},
    {"cmyk_adobe", "jpeg/mozilla/jpg-cmyk-1.jpg", false},
    {"cmyk_adobe_large", "jpeg/mozilla/jpg-cmyk-2.jpg", false},
    {"sampling_444", "jpeg/wuffs/peacock.s1x1-444.jpeg", false},
    {"sampling_422", "jpeg/wuffs/peacock.s2x1-422.jpeg", false},
    {"sampling_420", "jpeg/wuffs/peacock.s2x2-420.jpeg", false},
    {"sampling_1x3", "jpeg/wuffs/peacock.s1x3.jpeg", false},
    {"sampling_weird", "jpeg/wuffs/peacock.s-weird.jpeg", false},
    {"sampling_very_weird", "jpeg/wuffs/peacock.s-very-weird.jpeg", false},
    {"non_interleaved", "jpeg/jpeg-decoder/non-interleaved-mcu.jpg", false},
    {"restart_markers", "jpeg/jpeg-decoder/restarts.jpg", false},
    {"qtables_16bit", "jpeg/jpeg-decoder/16bit-qtables.jpg", false},
    {"grey_icc_profile", "jpeg/mozilla/jpg-srgb-icc.jpg", true},
    {"size_1x1", "jpeg/mozilla/jpg-size-1x1.jpg", false},
    {"size_2x2", "jpeg/mozilla/jpg-size-2x2.jpg", false},
    {"size_3x3", "jpeg/mozilla/jpg-size-3x3.jpg", false},
    {"size_7x7", "jpeg/mozilla/jpg-size-7x7.jpg", false},
    {"size_9x9", "jpeg/mozilla/jpg-size-9x9.jpg", false},
    {"size_15x15", "jpeg/mozilla/jpg-size-15x15.jpg", false},
    {"size_17x17", "jpeg/mozilla/jpg-size-17x17.jpg", false},
    {"size_31x31", "jpeg/mozilla/jpg-size-31x31.jpg", false},
    {"size_33x33", "jpeg/mozilla/jpg-size-33x33.jpg", false},
    {"odd_23x42", "jpeg/sdl_image/sample.jpg", false},
    {"odd_21x32", "jpeg/wuffs/mona-lisa.21x32.q50.jpeg", false},
    {"grey_wide_800x280", "jpeg/jpeg-decoder/blank_800x280.jpg", true},
};

class JpegCorpusDecode : public testing::TestWithParam<CorpusCase> {};

// ImageMagick decodes through the same library family but its own colour handling (CMYK in
// particular); a difference of up to 3 per channel is rounding, anything beyond is a fault.
TEST_P(JpegCorpusDecode, MatchesImageMagick)
{
    const CorpusCase &c = GetParam();
    const QString path = CorpusPath(QString::fromLatin1(c.path));
    const Decoded ours = DecodeWithCodec(ReadTestFile(path));
    ASSERT_TRUE(ours.result.ok()) << ours.result.message.toStdString();
    EXPECT_TRUE(ours.result.warning.isEmpty()) << ours.result.warning.toStdString();
    const IndependentImage reference = ReadWithImageMagick(path);
    ASSERT_TRUE(reference.ok) << reference.error.toStdString();

    // Colour files, CMYK included, must come out as RGB32.
    EXPECT_EQ(ours.image.Bitmap.format(), c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    EXPECT_EQ(ours.image.Bitmap.size(), QSize(reference.width, reference.height));
    // No minimum size is asked here, so nothing is shrunk and the original size equals the
    // delivered size.
    EXPECT_EQ(ours.image.Params.OriginalWidth, reference.width);
    EXPECT_EQ(ours.image.Params.OriginalHeight, reference.height);
    EXPECT_EQ(ours.image.Params.BitsPerSample, 8);
    // Also catches a pad byte that is not 0xFF: RGB32 turned ARGB32 would then be transparent.
    EXPECT_LE(MaxChannelDifference(ours.image.Bitmap, reference.pixels), 3);
}

// The fourth argument names each instance after CorpusCase::name instead of its index.
INSTANTIATE_TEST_SUITE_P(Corpus, JpegCorpusDecode, testing::ValuesIn(kCorpus),
                         [](const testing::TestParamInfo<CorpusCase> &info) { return std::string(info.param.name); });

TEST(JpegRead, SamplesPerPixelAndResolutionAsStored)
{
    // A dpi of 0 means the file records no physical density at all.
    const struct {
        const char *path;
        int samples;
        double dpi;
    } cases[] = {
        {"jpeg/mozilla/jpg-gray.jpg", 1, 72},
        {"jpeg/libjpeg-turbo/testorig.jpg", 3, 0}, // JFIF aspect ratio only, no EXIF
        {"jpeg/mozilla/jpg-cmyk-1.jpg", 4, 72},    // from EXIF: no JFIF marker
        {"jpeg/sdl_image/sample.jpg", 3, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const Decoded decoded = DecodeWithCodec(ReadTestFile(CorpusPath(QString::fromLatin1(c.path))));
        ASSERT_TRUE(decoded.result.ok());
        EXPECT_EQ(decoded.image.Params.SamplesPerPixel, c.samples);
        EXPECT_DOUBLE_EQ(decoded.image.Params.DpiX, c.dpi);
        EXPECT_DOUBLE_EQ(decoded.image.Params.DpiY, c.dpi);
    }
}

TEST(JpegRead, TwelveBitFileIsRefusedWithAReason)
{
    // 12-bit data must be refused as CannotOpen, with the depth named in the message.
    const Decoded decoded = DecodeWithCodec(ReadTestFile(CorpusPath(QStringLiteral("jpeg/libjpeg-turbo/monkey12.jpg"))));
    EXPECT_EQ(decoded.result.status, IOStatus::CannotOpen);
    EXPECT_TRUE(decoded.result.message.contains(QStringLiteral("12"))) << decoded.result.message.toStdString();
}

TEST(JpegRead, DataThatIsNotJpegCannotBeOpened)
{
    // Empty data, another format's signature, and a start-of-image marker with nothing after it
    // must all fail and leave no bitmap.
    for (const QByteArray &data : {QByteArray(), QByteArray("GIF89a......"), QByteArray("\xFF\xD8\xFF", 3)}) {
        SCOPED_TRACE(data.toHex().toStdString());
        const Decoded decoded = DecodeWithCodec(data);
        EXPECT_FALSE(decoded.result.ok());
        EXPECT_TRUE(decoded.image.Bitmap.isNull());
    }
}

// ---- Density -----------------------------------------------------------------------------------

// A minimal EXIF block: IFD0 with the given 12-byte entries (little-endian), values after it.
QByteArray ExifBlock(const QList<QByteArray> &entries, const QByteArray &values = {})
{
    // A little-endian TIFF header that points to IFD0 at offset 8, directly after the header.
    QByteArray block("II*\0\x08\0\0\0", 8);
    // The entry count is a 16-bit little-endian value whose high byte is written as 0, so at most
    // 255 entries fit.
    block.append(char(entries.size())).append('\0');
    for (const QByteArray &entry : entries)
        block.append(entry);
    // A zero next-IFD offset ends the chain. Values therefore start at 8 + 2 + 12 * n + 4, which
    // is 50 for three entries.
    block.append(4, '\0');
    return block + values;
}

QByteArray ShortEntry(quint16 tag, quint16 value)
{
    // TIFF type 3 (SHORT) with count 1. The value sits in the first two bytes of the four-byte
    // value field.
    const char bytes[12] = {char(tag & 0xFF), char(tag >> 8), 3, 0, 1, 0, 0, 0, char(value & 0xFF), char(value >> 8), 0, 0};
    return QByteArray(bytes, 12);
}

QByteArray RationalEntry(quint16 tag, quint32 offset)
{
    // TIFF type 5 (RATIONAL) with count 1. Its eight bytes cannot fit in the value field, so the
    // field holds an offset from the start of the TIFF header.
    const char bytes[12] = {char(tag & 0xFF), char(tag >> 8), 5, 0, 1, 0, 0, 0, char(offset & 0xFF), char(offset >> 8), 0, 0};
    return QByteArray(bytes, 12);
}

QByteArray LittleRational(quint32 numerator, quint32 denominator)
{
    // The numerator, then the denominator, each four bytes little-endian, making eight bytes per
    // rational.
    QByteArray out;
    for (quint32 v : {numerator, denominator})
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// Encodes a small picture with the given markers after the JFIF header.
QByteArray JpegWithMarkers(QSize size, const QList<JpegMarker> &markers, QImage::Format format = QImage::Format_RGB32)
{
    // EncodeJpeg writes the markers given in settings after the JFIF header. A failed encode is
    // reported as a test failure, but the bytes are still returned.
    JpegEncodeSettings settings;
    settings.markers = markers;
    MemorySink sink;
    IOContext context;
    EXPECT_TRUE(EncodeJpeg(TestPattern(size.width(), size.height(), format), settings, sink, context).ok());
    return sink.bytes();
}

QByteArray ExifMarkerPayload(const QByteArray &block)
{
    // APP1 EXIF payloads carry this six-byte identifier before the TIFF block. The explicit length
    // keeps its two zero bytes.
    return QByteArray("Exif\0\0", 6) + block;
}

TEST(JpegRead, ResolutionFromJfifUnitsElseExif)
{
    // With three entries the values start at 50: X resolution 180/1 there, and Y resolution 360/2
    // = 180 at 58, with unit 2 (inches). EXIF alone would therefore give 180 dpi on both axes.
    const QByteArray exif180 = ExifBlock({RationalEntry(0x011A, 50), RationalEntry(0x011B, 58), ShortEntry(0x0128, 2)},
                                         LittleRational(180, 1) + LittleRational(360, 2));
    const QByteArray plain = JpegWithMarkers({8, 8}, {{JPEG_APP0 + 1, ExifMarkerPayload(exif180)}});
    // APP0 is at offset 2: FF E0, length, "JFIF\0", version, then units at 13 and densities.
    const auto withDensity = [&plain](char unit, quint16 x, quint16 y) {
        QByteArray file = plain;
        // Unit 1 means dots per inch, 2 dots per cm and 0 an aspect ratio only. The densities that
        // follow are big-endian, unlike the EXIF block.
        file[13] = unit;
        file[14] = char(x >> 8);
        file[15] = char(x & 0xFF);
        file[16] = char(y >> 8);
        file[17] = char(y & 0xFF);
        return file;
    };
    // Per-cm densities are multiplied by 2.54, so 100 gives 254 and 50 gives 127. Unit 0 gives no
    // density, so the EXIF 180 is used.
    const struct {
        const char *name;
        QByteArray file;
        double dpiX, dpiY;
    } cases[] = {
        {"dots per inch", withDensity(1, 300, 150), 300, 150},
        {"dots per cm", withDensity(2, 100, 50), 254, 127},
        {"aspect only: EXIF", withDensity(0, 1, 1), 180, 180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = DecodeWithCodec(c.file);
        ASSERT_TRUE(decoded.result.ok());
        EXPECT_NEAR(decoded.image.Params.DpiX, c.dpiX, 1e-9);
        EXPECT_NEAR(decoded.image.Params.DpiY, c.dpiY, 1e-9);
    }
}

// ---- Shrink on load --------------------------------------------------------------------------

struct ScaleCase {
    const char *name;
    int orientation; // EXIF orientation stored with the 4000 x 3000 picture
    QSize minimum;   // upright
    QSize decoded;   // upright
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class JpegShrinkOnLoad : public testing::TestWithParam<ScaleCase> {
protected:
    // Encodes the 4000 x 3000 greyscale picture once per orientation and keeps it in a static map
    // shared by all cases, since only the EXIF block differs between them.
    static QByteArray file(int orientation)
    {
        static QMap<int, QByteArray> files;
        if (!files.contains(orientation)) {
            const QByteArray exif = ExifBlock({ShortEntry(0x0112, quint16(orientation))});
            files[orientation] = JpegWithMarkers({4000, 3000}, {{JPEG_APP0 + 1, ExifMarkerPayload(exif)}},
                                                 QImage::Format_Grayscale8);
        }
        return files[orientation];
    }
};

TEST_P(JpegShrinkOnLoad, DecodesTheSmallestScaleLargerThanTheMinimum)
{
    const ScaleCase &c = GetParam();
    // Orientations 5 to 8 turn the picture a quarter, so its upright size is 3000 x 4000.
    const QSize full = c.orientation >= 5 ? QSize(3000, 4000) : QSize(4000, 3000);
    // The minimum given outright, or asked for once the picture's upright size is known.
    ReadOptions given;
    given.MinimumSize = c.minimum;
    QSize askedWith;
    ReadOptions asked;
    asked.MinimumSizeFor = [&](QSize fullSize) {
        askedWith = fullSize;
        return c.minimum;
    };
    // Both ways of supplying the minimum must give identical results.
    for (const ReadOptions &options : {given, asked}) {
        // A read made ahead weighs the picture the decode delivers, not the one the file holds.
        qint64 weighed = 0;
        // The callback records the largest request and always grants it, so the decode goes ahead.
        const PictureMemoryClaim claim([&](qint64 bytes) {
            weighed = std::max(weighed, bytes);
            return true;
        });
        const Decoded decoded = DecodeWithCodec(file(c.orientation), options);
        ASSERT_TRUE(decoded.result.ok()) << decoded.result.message.toStdString();
        EXPECT_EQ(decoded.image.Bitmap.size(), c.decoded);
        // Four bytes per delivered pixel: the half case claims 2000 * 1500 * 4 = 12,000,000.
        EXPECT_EQ(weighed, qint64(c.decoded.width()) * c.decoded.height() * 4);
        EXPECT_EQ(decoded.image.Params.OriginalWidth, full.width());
        EXPECT_EQ(decoded.image.Params.OriginalHeight, full.height());
        // ReducedOnLoad is set exactly when the delivered size differs from the upright full size.
        EXPECT_EQ(decoded.image.Params.ReducedOnLoad, c.decoded != full);
    }
    // Only the asked pass sets askedWith. The callback must receive the upright size, which is
    // 3000 x 4000 for orientations 6 and 8.
    EXPECT_EQ(askedWith, full);
}

// Scales are eighths of 4000 x 3000: 1/8 gives 500 x 375, 1/4 gives 1000 x 750 and 1/2 gives 2000
// x 1500. The smallest scale with both sides at least the minimum wins, so 501 x 375 misses the
// eighth by one pixel and takes the quarter. When no reduced scale covers the minimum, as with
// 5000 x 5000 or a width of 3000, the full size is decoded. Rotated, 1500 x 2000 covers 1400 x
// 1900, but 1900 x 1000 needs the full width.
const ScaleCase kScaleCases[] = {
    {"no_minimum_full", 1, QSize(), {4000, 3000}},
    {"min_1024x768_half", 1, {1024, 768}, {2000, 1500}},
    {"min_500x375_exactly_an_eighth", 1, {500, 375}, {500, 375}},
    {"min_501x375_quarter", 1, {501, 375}, {1000, 750}},
    {"min_2000x1500_exactly_half", 1, {2000, 1500}, {2000, 1500}},
    {"min_400x300_eighth", 1, {400, 300}, {500, 375}},
    {"min_10x10_eighth", 1, {10, 10}, {500, 375}},
    {"min_full_size_full", 1, {4000, 3000}, {4000, 3000}},
    {"min_larger_than_picture_full", 1, {5000, 5000}, {4000, 3000}},
    {"one_side_needs_more_full", 1, {3000, 100}, {4000, 3000}},
    // Orientation 6 stores the picture on its side: the minimum is turned with it.
    {"rotated_min_1400x1900_half", 6, {1400, 1900}, {1500, 2000}},
    {"rotated_min_1900x1000_full", 6, {1900, 1000}, {3000, 4000}},
    {"rotated_min_300x400_eighth", 8, {300, 400}, {375, 500}},
};

INSTANTIATE_TEST_SUITE_P(Scales, JpegShrinkOnLoad, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase> &info) { return std::string(info.param.name); });

// The job's hint is 1.4 times the size the picture is resampled to (here fitted into 1024 x 768):
// the common camera sizes must come out at the power-of-two scale that still covers it, never at
// full size. Scales of other eighths are passed over: libjpeg-turbo decodes them with plain C inverse
// transforms, slower than a full-size decode.
struct CameraScaleCase {
    const char *name;
    QSize full;
    // The hint, passed to the decode as ReadOptions::MinimumSize.
    QSize hint;
    int eighths; // the scale chosen, in eighths
    // The expected decoded size, checked against libjpeg's rounding as well as against the decode.
    QSize delivered;
};

void PrintTo(const CameraScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class JpegCameraScale : public testing::TestWithParam<CameraScaleCase> {};

TEST_P(JpegCameraScale, DeliversThePowerOfTwoScaleCoveringTheHint)
{
    const CameraScaleCase &c = GetParam();
    ReadOptions options;
    options.MinimumSize = c.hint;
    // For 4000 x 3000 with hint 1434 x 1076, three eighths (1500 x 1125) would also cover the
    // hint, yet the half is expected. This shows that eighths other than powers of two are passed
    // over.
    const Decoded decoded = DecodeWithCodec(JpegWithMarkers(c.full, {}, QImage::Format_Grayscale8), options);
    ASSERT_TRUE(decoded.result.ok()) << decoded.result.message.toStdString();
    // libjpeg rounds a scaled side up.
    const QSize scaled((c.full.width() * c.eighths + 7) / 8, (c.full.height() * c.eighths + 7) / 8);
    // Confirms that the table's size matches libjpeg's rounding; for example, (4001 * 4 + 7) / 8 =
    // 2001.
    EXPECT_EQ(scaled, c.delivered);
    EXPECT_EQ(decoded.image.Bitmap.size(), c.delivered);
    // The delivered picture must not fall short of the hint on either side.
    EXPECT_TRUE(decoded.image.Bitmap.width() >= c.hint.width() && decoded.image.Bitmap.height() >= c.hint.height());
    EXPECT_EQ(decoded.image.Params.ReducedOnLoad, c.eighths < 8);
}

// 6000 x 4000 takes the quarter (1500 x 1000) because the eighth, 750 x 500, is under the hint.
// 1600 x 1200 would halve to 800 x 600, which is too small, so it stays full.
const CameraScaleCase kCameraScaleCases[] = {
    {"mp12_4000x3000_half", {4000, 3000}, {1434, 1076}, 4, {2000, 1500}},
    {"mp12_upright_3000x4000_half", {3000, 4000}, {807, 1076}, 4, {1500, 2000}},
    {"mp8_3264x2448_half", {3264, 2448}, {1434, 1076}, 4, {1632, 1224}},
    {"mp24_6000x4000_quarter", {6000, 4000}, {1434, 957}, 2, {1500, 1000}},
    {"odd_4001x3001_half_rounds_up", {4001, 3001}, {1434, 1076}, 4, {2001, 1501}},
    {"exactly_covered_4000x3000_eighth", {4000, 3000}, {500, 375}, 1, {500, 375}},
    {"mp2_1600x1200_full", {1600, 1200}, {1434, 1076}, 8, {1600, 1200}},
};

INSTANTIATE_TEST_SUITE_P(CameraSizes, JpegCameraScale, testing::ValuesIn(kCameraScaleCases),
                         [](const testing::TestParamInfo<CameraScaleCase> &info) { return std::string(info.param.name); });

// ---- EXIF orientation ------------------------------------------------------------------------

// The corpus holds one landscape and one portrait picture stored in all eight orientations (and
// with an invalid 0); upright, each must look like its orientation-1 copy.
TEST(JpegRead, EveryExifOrientationLoadsUpright)
{
    for (const QString &shape : {QStringLiteral("Landscape"), QStringLiteral("Portrait")}) {
        // Each shape's orientation-1 file is the reference that every other orientation must match
        // once turned upright.
        const Decoded reference = DecodeWithCodec(ReadTestFile(CorpusPath(QStringLiteral("exif/orientation/%1_1.jpg").arg(shape))));
        ASSERT_TRUE(reference.result.ok());
        // Orientation 0 is invalid, yet it must still load matching the upright reference.
        for (int orientation = 0; orientation <= 8; ++orientation) {
            const QString name = QStringLiteral("exif/orientation/%1_%2.jpg").arg(shape).arg(orientation);
            SCOPED_TRACE(name.toStdString());
            const Decoded decoded = DecodeWithCodec(ReadTestFile(CorpusPath(name)));
            ASSERT_TRUE(decoded.result.ok()) << decoded.result.message.toStdString();
            ASSERT_EQ(decoded.image.Bitmap.size(), reference.image.Bitmap.size());
            // OriginalWidth reports the upright width, not the stored width.
            EXPECT_EQ(decoded.image.Params.OriginalWidth, reference.image.Bitmap.width());
            // Separately encoded copies of one picture: small JPEG differences, never a mirror.
            EXPECT_LT(MeanChannelDifference(decoded.image.Bitmap, reference.image.Bitmap), 4.0);
            EXPECT_EQ(ExifOrientation(decoded.image.Params.Exif), 1) << "the kept EXIF says upright";
        }
    }
}

TEST(JpegRead, OrientationLeftAloneWhenNotAsked)
{
    // Orientation 6 stores the picture turned a quarter, so leaving it unturned swaps width and
    // height.
    const QByteArray file = ReadTestFile(CorpusPath(QStringLiteral("exif/orientation/Landscape_6.jpg")));
    ReadOptions options;
    options.ApplyExifOrientation = false;
    const Decoded stored = DecodeWithCodec(file, options);
    const Decoded upright = DecodeWithCodec(file);
    ASSERT_TRUE(stored.result.ok() && upright.result.ok());
    EXPECT_EQ(stored.image.Bitmap.size(), upright.image.Bitmap.size().transposed());
    EXPECT_EQ(ExifOrientation(stored.image.Params.Exif), 6);
    // Without turning, OriginalWidth is the stored width.
    EXPECT_EQ(stored.image.Params.OriginalWidth, stored.image.Bitmap.width());
}

// ---- Metadata --------------------------------------------------------------------------------

TEST(JpegRead, MetadataBlocksWithoutTheirMarkerPrefixes)
{
    // An EXIF block whose only entry is orientation 1, so reading it never turns the picture.
    const QByteArray exif = ExifBlock({ShortEntry(0x0112, 1)});
    const QByteArray xmp("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    // Lengths are given explicitly because these bytes contain zeros that would otherwise end the
    // string.
    const QByteArray iptc("\x1C\x02\x19\x00\x05" "Alpha", 10);
    // Photoshop resources: an unrelated resource with a non-empty name first, then IPTC.
    QByteArray photoshop("Photoshop 3.0\0", 14);
    photoshop += QByteArray("8BIM\x03\xED\x03" "abc" "\0\0\0\x02xy", 16);
    photoshop += QByteArray("8BIM\x04\x04\0\0\0\0\0\x0A", 12) + iptc;
    // Two APP1 markers, EXIF and XMP, are told apart only by their prefixes; APP13 carries the
    // Photoshop block.
    const QByteArray file = JpegWithMarkers({16, 16}, {{JPEG_APP0 + 1, ExifMarkerPayload(exif)},
                                                       {JPEG_APP0 + 1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmp},
                                                       {JPEG_APP0 + 13, photoshop}});
    const Decoded decoded = DecodeWithCodec(file);
    ASSERT_TRUE(decoded.result.ok());
    // Each block comes back with its marker's identifier stripped. EXIF starts at the TIFF header,
    // XMP loses its namespace string, and IPTC is freed from the Photoshop wrapper and the
    // unrelated resource before it.
    EXPECT_EQ(decoded.image.Params.Exif, exif);
    EXPECT_EQ(decoded.image.Params.Xmp, xmp);
    EXPECT_EQ(decoded.image.Params.Iptc, iptc);
}

TEST(JpegRead, CameraExifIsKeptAsTiffStructure)
{
    const Decoded decoded = DecodeWithCodec(ReadTestFile(CorpusPath(QStringLiteral("exif/cameras/Canon_40D.jpg"))));
    ASSERT_TRUE(decoded.result.ok());
    // The kept EXIF begins at the little-endian TIFF header, with the camera's strings inside.
    EXPECT_TRUE(decoded.image.Params.Exif.startsWith(QByteArray("II*\0", 4)));
    EXPECT_TRUE(decoded.image.Params.Exif.contains("Canon EOS 40D"));
}

// ---- Damaged files, budget, abort --------------------------------------------------------------

TEST(JpegRead, MalformedFilesGiveAnErrorOrASalvagedImage)
{
    const QStringList files = FolderEntries(CorpusPath(QStringLiteral("malformed/jpeg")));
    // An empty folder would let the loop pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const Decoded decoded = DecodeWithCodec(ReadTestFile(CorpusPath(QStringLiteral("malformed/jpeg/") + name)));
        // Both outcomes are allowed but exclusive: success must deliver a bitmap, and failure must
        // give a message and no bitmap.
        if (decoded.result.ok()) {
            EXPECT_FALSE(decoded.image.Bitmap.isNull());
        } else {
            EXPECT_FALSE(decoded.result.message.isEmpty());
            EXPECT_TRUE(decoded.image.Bitmap.isNull());
        }
    }
}

TEST(JpegRead, TruncatedFileIsSalvagedKeepingTheDecodedRows)
{
    const QImage picture = TestPattern(64, 64, QImage::Format_RGB32);
    JpegWriteParams params;
    params.Quality = 95;
    const QByteArray whole = EncodeWithCodec(picture, params);
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        params.Progressive = progressive;
        const QByteArray file = EncodeWithCodec(picture, params);
        const Decoded full = DecodeWithCodec(file);
        // A third is cut off the end. The decode must still succeed with a warning and the full 64
        // x 64 size.
        const Decoded cut = DecodeWithCodec(file.left(file.size() * 2 / 3));
        ASSERT_TRUE(cut.result.ok()) << cut.result.message.toStdString();
        EXPECT_FALSE(cut.result.warning.isEmpty());
        ASSERT_EQ(cut.image.Bitmap.size(), QSize(64, 64));
        if (!progressive) { // a baseline file decodes its first rows in full
            // The cut rows are compared with difference 0 against the uncut decode of the same
            // file, so the salvaged rows are exact.
            EXPECT_EQ(MaxChannelDifference(cut.image.Bitmap.copy(0, 0, 64, 16), full.image.Bitmap.copy(0, 0, 64, 16)), 0);
        }
    }
    const Decoded corpus = DecodeWithCodec(ReadTestFile(CorpusPath(QStringLiteral("malformed/jpeg/wuffs-peacock.default.truncated.jpeg"))));
    ASSERT_TRUE(corpus.result.ok());
    EXPECT_FALSE(corpus.result.warning.isEmpty());
    // The truncated corpus file still reports its full 100 x 75 size.
    EXPECT_EQ(corpus.image.Bitmap.size(), QSize(100, 75));
}

TEST(JpegRead, AbortFromTheProgressCallback)
{
    // A progressive file is read whole inside jpeg_start_decompress: the stop must reach there too.
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        JpegWriteParams params;
        params.Progressive = progressive;
        const QByteArray file = EncodeWithCodec(TestPattern(64, 256, QImage::Format_RGB32), params);
        // The callback must reach its own context, so it reads it through current, which is set
        // just after the context is constructed.
        IOContext *current = nullptr;
        int calls = 0;
        IOContext context([&](int percent) {
            ++calls;
            // Reports of 0 per cent pass; the first positive report stops the read while decoding
            // is under way.
            if (percent > 0)
                current->abort();
        });
        current = &context;
        WorkImage image;
        const IOResult result = JpegCodec().read(file, {}, image, context);
        EXPECT_EQ(result.status, IOStatus::Aborted);
        // calls includes the report that triggered the abort, so at least one other report must
        // also have arrived.
        EXPECT_GE(calls, 2);
        // An aborted read leaves no bitmap, not even the rows decoded so far.
        EXPECT_TRUE(image.Bitmap.isNull());
    }
}

} // namespace
