/*
 * Tests the JPEG writer from the outside: each test encodes through the codec, then checks the
 * bytes with readers that share no code with ours. Header facts come from libjpeg, quality
 * estimates and pixels from ImageMagick, and metadata tags from exiftool. Marker order is read by
 * hand from the bytes. A few tests decode with our own reader to check that metadata blocks and
 * formats survive a round trip. The camera file loaded by CanonImage provides real EXIF for the
 * metadata tests.
 */
#include "JpegTestSupport.h"

#include "imaging/io/ImageIO.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

namespace {

// Mean difference of a colour JPEG of TestPattern from its source: 4:2:0 chroma subsampling
// smears the pattern's hard blue edges even at quality 100 (cjpeg -quality 100 of the same
// pattern: 8.5 over RGB). A swapped channel or alpha merged onto black is far beyond it.
constexpr double kColourPatternTolerance = 7.0;
// Grey files keep full resolution: only quantisation remains.
constexpr double kGreyPatternTolerance = 1.5;

// What libjpeg's own reader finds in a file's header, independently of our decoder.
struct HeaderFacts {
    // Set only when libjpeg's header read finishes without an error exit, so a false here means
    // every other field still holds its default.
    bool ok = false;
    int components = 0;
    bool progressive = false;
    bool arithmetic = false;
    // Keeps -1 when the file has no JFIF marker, so a test can tell a missing JFIF header from
    // unit 0, which means an aspect ratio only.
    int densityUnit = -1;
    int xDensity = 0;
    int yDensity = 0;
};

// pub must stay the first member: the error_exit callback gets only a pointer to pub and casts it
// back to the whole struct to reach jump.
struct FactsErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

HeaderFacts ReadHeaderFacts(const QByteArray &file)
{
    HeaderFacts facts;
    jpeg_decompress_struct cinfo{};
    FactsErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    // Jumping back to the setjmp below turns a corrupt header into ok == false. libjpeg's default
    // handler would end the whole test process instead.
    errors.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<FactsErrorManager *>(c->err)->jump, 1); };
    jpeg_create_decompress(&cinfo);
    // setjmp returns 0 on the first pass; after a longjmp it returns 1 and the block is skipped.
    if (!setjmp(errors.jump)) {
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(file.constData()), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        facts.components = cinfo.num_components;
        facts.progressive = cinfo.progressive_mode;
        facts.arithmetic = cinfo.arith_code;
        if (cinfo.saw_JFIF_marker) {
            facts.densityUnit = cinfo.density_unit;
            facts.xDensity = cinfo.X_density;
            facts.yDensity = cinfo.Y_density;
        }
        facts.ok = true;
    }
    // Reached on both the success and the error path, so the decompressor is always released.
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

size_t ImageMagickQuality(const QByteArray &file)
{
    // The static's initialiser runs once per process, so ImageMagick is initialised before the
    // first Blob whatever order the tests run in.
    static const bool initialised = (Magick::InitializeMagick(nullptr), true);
    Q_UNUSED(initialised);
    try {
        Magick::Blob blob(file.constData(), size_t(file.size()));
        Magick::Image image(blob);
        return image.quality();
    } catch (const std::exception &) {
        // A file ImageMagick cannot read gives quality 0, which fails every EXPECT_NEAR in the
        // quality test instead of throwing out of it.
        return 0;
    }
}

TEST(JpegWrite, QualityIsWhatImageMagickEstimates)
{
    const QImage picture = TestPattern(96, 64, QImage::Format_RGB32);
    for (const int quality : {5, 30, 50, 75, 90, 100}) {
        SCOPED_TRACE(quality);
        JpegWriteParams params;
        params.Quality = quality;
        const QByteArray file = EncodeWithCodec(picture, params);
        ASSERT_FALSE(file.isEmpty());
        // ImageMagick estimates quality from the quantisation tables in the file. A 1.0 tolerance
        // allows for rounding in that estimate, so quality 75 passes for 74 to 76.
        EXPECT_NEAR(double(ImageMagickQuality(file)), quality, 1.0);
    }
}

TEST(JpegWrite, ProgressiveAndHuffmanChoicesShowInTheFile)
{
    const QImage picture = TestPattern(128, 96, QImage::Format_RGB32);
    JpegWriteParams params;
    params.Quality = 100;
    params.OptimalHuffman = false;
    // Quality 100 with fixed tables is the baseline that optimal Huffman coding must beat on size.
    const QByteArray standard = EncodeWithCodec(picture, params);
    params.OptimalHuffman = true;
    const QByteArray optimal = EncodeWithCodec(picture, params);
    // OptimalHuffman stays true here, so the progressive file differs from the optimal one only in
    // its scan structure.
    params.Progressive = true;
    const QByteArray progressive = EncodeWithCodec(picture, params);

    EXPECT_FALSE(ReadHeaderFacts(standard).progressive);
    EXPECT_FALSE(ReadHeaderFacts(optimal).progressive);
    EXPECT_TRUE(ReadHeaderFacts(progressive).progressive);
    // Counts start-of-scan markers. A baseline file has a single scan, while a progressive file
    // needs at least two.
    EXPECT_GT(progressive.count("\xFF\xDA"), 1) << "several scans";
    EXPECT_LT(optimal.size(), standard.size());
    // Optimising changes only the Huffman tables: the pixels are the same.
    const IndependentImage a = ReadWithImageMagick(standard);
    const IndependentImage b = ReadWithImageMagick(optimal);
    const IndependentImage c = ReadWithImageMagick(progressive);
    ASSERT_TRUE(a.ok && b.ok && c.ok);
    // A difference of exactly 0 is required, because Huffman tables and scan order change only how
    // the same quantised coefficients are coded.
    EXPECT_EQ(MaxChannelDifference(a.pixels, b.pixels), 0);
    EXPECT_EQ(MaxChannelDifference(a.pixels, c.pixels), 0);
    EXPECT_LT(MeanChannelDifference(a.pixels, picture), kColourPatternTolerance);
}

TEST(JpegWrite, SmoothingSoftensThePicture)
{
    // Fine noise: smoothing removes it, so the file shrinks and moves away from the source.
    QImage noise(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.scanLine(y)[x] = uchar((x * 37 + y * 91 + x * y * 13) % 251);
    JpegWriteParams params;
    params.Quality = 95;
    const QByteArray sharp = EncodeWithCodec(noise, params);
    params.Smooth = 100;
    const QByteArray smooth = EncodeWithCodec(noise, params);
    EXPECT_LT(smooth.size(), sharp.size());
    const IndependentImage sharpPixels = ReadWithImageMagick(sharp);
    const IndependentImage smoothPixels = ReadWithImageMagick(smooth);
    ASSERT_TRUE(sharpPixels.ok && smoothPixels.ok);
    // The margin of 5 makes sure smoothing really changed the pixels; rounding alone would not be
    // enough. Comparing only file sizes could pass by chance.
    EXPECT_GT(MeanChannelDifference(smoothPixels.pixels, noise), MeanChannelDifference(sharpPixels.pixels, noise) + 5);
}

TEST(JpegWrite, ComponentsFollowTheBitmapFormat)
{
    // Every entry in this palette is a grey, so the writer is expected to store one component even
    // though the format is indexed.
    QImage greyPalette = TestPattern(32, 32, QImage::Format_Grayscale8).convertToFormat(QImage::Format_Indexed8);
    QImage colourPalette = TestPattern(32, 32, QImage::Format_Indexed8);
    QImage mono = TestPattern(32, 32, QImage::Format_Mono);
    const struct {
        const char *name;
        QImage bitmap;
        int components;
    } cases[] = {
        {"Grayscale8", TestPattern(32, 32, QImage::Format_Grayscale8), 1},
        {"grey palette", greyPalette, 1},
        {"Mono", mono, 1},
        {"colour palette", colourPalette, 3},
        {"RGB32", TestPattern(32, 32, QImage::Format_RGB32), 3},
        {"ARGB32", TestPattern(32, 32, QImage::Format_ARGB32), 3},
        {"RGB888", TestPattern(32, 32, QImage::Format_RGB888), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        JpegWriteParams params;
        params.Quality = 100;
        const QByteArray file = EncodeWithCodec(c.bitmap, params);
        EXPECT_EQ(ReadHeaderFacts(file).components, c.components);
        const IndependentImage decoded = ReadWithImageMagick(file);
        ASSERT_TRUE(decoded.ok);
        // Alpha is dropped, not merged: the colours stay those of the source.
        const QImage opaque = c.bitmap.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(MeanChannelDifference(decoded.pixels, opaque),
                  c.components == 1 ? kGreyPatternTolerance : kColourPatternTolerance);
    }
}

// The density written is the DPI rounded to an integer, so 72.4 gives 72 and 72.6 gives 73. A zero
// vertical DPI takes the horizontal value, as in 96 and 0 giving 96 by 96. With no resolution at
// all the file gets unit 0 and a 1:1 ratio.
TEST(JpegWrite, DensityFromTheResolution)
{
    const struct {
        double dpiX, dpiY;
        int unit, x, y;
    } cases[] = {
        {300, 150, 1, 300, 150},
        {72.4, 72.6, 1, 72, 73},
        {96, 0, 1, 96, 96},
        {0, 0, 0, 1, 1}, // no resolution: aspect ratio only
    };
    for (const auto &c : cases) {
        // Tracing by dpiX is enough, since each case has a different horizontal value.
        SCOPED_TRACE(c.dpiX);
        WorkImage image;
        image.Bitmap = TestPattern(8, 8, QImage::Format_RGB32);
        image.Params.DpiX = c.dpiX;
        image.Params.DpiY = c.dpiY;
        const HeaderFacts facts = ReadHeaderFacts(EncodeWithCodec(image));
        ASSERT_TRUE(facts.ok);
        EXPECT_EQ(facts.densityUnit, c.unit);
        EXPECT_EQ(facts.xDensity, c.x);
        EXPECT_EQ(facts.yDensity, c.y);
    }
}

// ---- Metadata markers ------------------------------------------------------------------------

const QByteArray kXmp("<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreatorTool='VelmozProbe'/></rdf:RDF>"
                      "</x:xmpmeta><?xpacket end='w'?>");
// IPTC record 2: Keywords (25) "lake", By-line (80) "Ann" (odd total length: tests the padding).
const QByteArray kIptc = QByteArray("\x1C\x02\x19\x00\x04", 5) + "lake" + QByteArray("\x1C\x02\x50\x00\x03", 5) + "Ann";

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void, which a function
// returning a WorkImage cannot do.
WorkImage CanonImage()
{
    WorkImage image;
    IOContext context;
    EXPECT_TRUE(LoadImageData(ReadTestFile(CorpusPath(QStringLiteral("exif/cameras/Canon_40D.jpg"))), {}, image, context).ok());
    return image;
}

TEST(JpegWrite, MetadataMarkersInOrderAndReadableByExifTool)
{
    WorkImage image = CanonImage();
    image.Params.Xmp = kXmp;
    image.Params.Iptc = kIptc;
    const QByteArray file = EncodeWithCodec(image);
    ASSERT_FALSE(file.isEmpty());

    QList<int> markers;
    for (const Segment &segment : SegmentsBeforeScan(file))
        if (segment.marker >= 0xE0 && segment.marker <= 0xEF)
            markers.append(segment.marker);
    // The expected order is APP0 (JFIF), then APP1 (EXIF), APP1 (XMP) and APP13 (IPTC). Only APP
    // markers are collected, so the quantisation and Huffman segments in between do not matter.
    EXPECT_EQ(markers, (QList<int>{0xE0, 0xE1, 0xE1, 0xED}));
    const QList<Segment> segments = SegmentsBeforeScan(file);
    // Indexing segments directly relies on the three APP segments coming before every other
    // segment in the file.
    EXPECT_TRUE(segments[0].payload.startsWith(QByteArray("JFIF\0", 5)));
    EXPECT_TRUE(segments[1].payload.startsWith(QByteArray("Exif\0\0", 6)));
    // The length 29 includes the namespace's terminating zero byte, which separates it from the
    // XMP packet.
    EXPECT_TRUE(segments[2].payload.startsWith(QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)));

    EXPECT_EQ(ExifToolTag(file, QStringLiteral("Make")), QStringLiteral("Canon"));
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("CreatorTool")), QStringLiteral("VelmozProbe"));
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("Keywords")), QStringLiteral("lake"));
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("By-line")), QStringLiteral("Ann"));

    // Our own reader must return the XMP and IPTC blocks byte for byte. For IPTC this covers the
    // odd length of kIptc.
    const Decoded back = DecodeWithCodec(file);
    ASSERT_TRUE(back.result.ok());
    EXPECT_EQ(back.image.Params.Xmp, kXmp);
    EXPECT_EQ(back.image.Params.Iptc, kIptc);
}

TEST(JpegWrite, EmptyBlocksWriteNoMetadataMarkers)
{
    WorkImage image = CanonImage();
    ASSERT_FALSE(image.Params.Exif.isEmpty());
    image.Params.Exif.clear();
    image.Params.Xmp.clear();
    image.Params.Iptc.clear();
    const QByteArray file = EncodeWithCodec(image);
    for (const Segment &segment : SegmentsBeforeScan(file))
        EXPECT_TRUE(segment.marker < 0xE1 || segment.marker > 0xEF) << std::hex << segment.marker;
    // exiftool prints nothing for a tag that is absent, so an empty string means no EXIF or XMP
    // was found.
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("Make")), QString());
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("XMP:all")), QString());
}

TEST(JpegWrite, BlockTooLargeForAMarkerIsLeftOut)
{
    WorkImage image;
    image.Bitmap = TestPattern(16, 16, QImage::Format_RGB32);
    // A segment length is 16 bits and counts its own two bytes, so a payload can hold at most
    // 65533 bytes. 70000 bytes of XMP cannot fit.
    image.Params.Xmp = QByteArray(70000, ' ');
    image.Params.Iptc = kIptc;
    const QByteArray file = EncodeWithCodec(image);
    const Decoded back = DecodeWithCodec(file);
    ASSERT_TRUE(back.result.ok());
    EXPECT_TRUE(back.image.Params.Xmp.isEmpty());
    // The IPTC block still arrives, so dropping one oversized block does not drop the others.
    EXPECT_EQ(back.image.Params.Iptc, kIptc);
}

// Re-saving a camera picture keeps its EXIF, says the new pixels are upright and of their new
// size, and refreshes the thumbnail to show the new picture.
TEST(JpegWrite, ResavedCameraExifKeepsTagsAndGetsANewThumbnail)
{
    WorkImage image = CanonImage();
    image.Bitmap = QImage(300, 120, QImage::Format_RGB32);
    image.Bitmap.fill(qRgb(220, 30, 30));
    image.Params.UpdateExifThumbnail = true;
    const QByteArray file = EncodeWithCodec(image);
    ASSERT_FALSE(file.isEmpty());

    EXPECT_EQ(ExifToolTag(file, QStringLiteral("Make")), QStringLiteral("Canon"));
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("Model")), QStringLiteral("Canon EOS 40D"));
    // Unchanged tags such as the capture time pass through from the camera's EXIF.
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("DateTimeOriginal")), QStringLiteral("2008:05:30 15:56:01"));
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("ExifImageWidth")), QStringLiteral("300"));
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("ExifImageHeight")), QStringLiteral("120"));
    // The trailing # makes exiftool print the numeric value instead of its description. The value
    // 1 says the newly written pixels are upright.
    EXPECT_EQ(ExifToolTag(file, QStringLiteral("Orientation#")), QStringLiteral("1"));

    const QByteArray thumbnail = RunExifTool(file, {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage")});
    const IndependentImage shown = ReadWithImageMagick(thumbnail);
    ASSERT_TRUE(shown.ok) << shown.error.toStdString();
    // The new thumbnail fits the 300 x 120 picture into a 160 x 120 box. The scale is min(160/300,
    // 120/120) = 0.533, giving 160 x 64.
    EXPECT_EQ(QSize(shown.width, shown.height), QSize(160, 64));
    const QRgb centre = shown.pixels.pixel(80, 32);
    EXPECT_NEAR(qRed(centre), 220, 8);
    EXPECT_NEAR(qGreen(centre), 30, 8);
    EXPECT_NEAR(qBlue(centre), 30, 8);
}

TEST(JpegWrite, AbortFromTheProgressCallback)
{
    WorkImage image;
    image.Bitmap = TestPattern(64, 256, QImage::Format_RGB32);
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        image.Params.Jpeg.Progressive = progressive;
        // The callback needs the context it is stored in, so it captures this pointer by
        // reference. The pointer is set once the context exists, before write can call the
        // callback.
        IOContext *current = nullptr;
        IOContext context([&](int percent) {
            // Progress 0 may be reported before any work is done, so the abort starts at the first
            // real progress. Both the baseline and the progressive write loops must then stop with
            // Aborted.
            if (percent > 0)
                current->abort();
        });
        current = &context;
        MemorySink sink;
        EXPECT_EQ(JpegCodec().write(image, sink, context).status, IOStatus::Aborted);
    }
}

TEST(JpegWrite, RoundTripThroughOurReader)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(int(format));
        // 41 x 23 is not a multiple of the 8-pixel block size, so the partial blocks at the right
        // and bottom edges are covered too.
        const QImage picture = TestPattern(41, 23, format);
        JpegWriteParams params;
        params.Quality = 100;
        const Decoded back = DecodeWithCodec(EncodeWithCodec(picture, params));
        ASSERT_TRUE(back.result.ok());
        // The reader must give back the format that was written: Grayscale8 for a one-component
        // file and RGB32 for colour.
        EXPECT_EQ(back.image.Bitmap.format(), format);
        EXPECT_LT(MeanChannelDifference(back.image.Bitmap, picture),
                  format == QImage::Format_Grayscale8 ? kGreyPatternTolerance : kColourPatternTolerance);
    }
}

} // namespace
