/*
 * Checks PsdCodec in both directions. Corpus documents are read through LoadForTest and compared
 * with ImageMagick's decode, converted to sRGB where the document is CMYK or Lab. Indexed,
 * multichannel and resource-bearing files are checked on their own terms. handMadePsd builds
 * minimal greyscale files in memory, both for damaged data and for the bound that weighs a claimed
 * size against the bytes present. The write cases save test patterns, then read them back with
 * both ImageMagick and our own reader.
 */
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "imaging/io/ImageIO.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// ImageMagick's decode turned into sRGB, so that CMYK and Lab documents can be compared.
QImage magickSrgb(const QString &path)
{
    Magick::Image image;
    // The [0] suffix asks ImageMagick for the first image of the file only, so layers do not come
    // back as further frames.
    image.read(path.toStdString() + "[0]");
    image.colorSpace(Magick::sRGBColorspace);
    // TrueColorType makes grey results export as three equal colour channels, so the BGRA export
    // below fills every channel.
    image.type(Magick::TrueColorType);
    QImage out(int(image.columns()), int(image.rows()), QImage::Format_ARGB32);
    // BGRA bytes match Format_ARGB32's memory layout on little-endian machines. 32-bit rows need
    // no padding, so the pixels can be written straight into out.bits().
    image.write(0, 0, image.columns(), image.rows(), "BGRA", Magick::CharPixel, out.bits());
    return out;
}

IOResult readBytes(const QByteArray &data, WorkImage &image, IOContext &context)
{
    return PsdCodec().read(data, ReadOptions(), image, context);
}

// The status comes back through result, so callers can check it before parsing the returned bytes.
QByteArray writeBytes(const WorkImage &image, IOResult &result)
{
    MemorySink sink;
    IOContext context;
    result = PsdCodec().write(image, sink, context);
    return sink.bytes();
}

enum class Reference {
    Magick,         // ImageMagick's decode as it is
    MagickSrgb,     // ImageMagick's decode converted to sRGB
};

// tolerance is the largest channel difference allowed against the reference. It is 1 where 16- or
// 32-bit samples are reduced to 8 bits and rounding may differ.
struct CorpusCase {
    const char *file;
    QImage::Format format;
    Reference reference;
    int tolerance;
};

class PsdCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(PsdCorpus, MatchesAnIndependentDecode)
{
    const CorpusCase &c = GetParam();
    WorkImage image;
    const IOResult result = LoadForTest(CorpusPath(c.file), image);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.warning, QString());
    EXPECT_EQ(image.Params.FileType, ImageFileType::Psd);
    EXPECT_EQ(image.Bitmap.format(), c.format);
    EXPECT_EQ(image.Params.OriginalWidth, image.Bitmap.width());

    QImage reference;
    switch (c.reference) {
    case Reference::Magick: {
        const IndependentImage im = ReadWithImageMagick(CorpusPath(c.file));
        ASSERT_TRUE(im.ok) << im.error.toStdString();
        reference = im.pixels;
        break;
    }
    case Reference::MagickSrgb: reference = magickSrgb(CorpusPath(c.file)); break;
    }
    EXPECT_LE(MaxChannelDifference(image.Bitmap, reference), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PsdCorpus,
    testing::Values(CorpusCase{"psd/exiftool/Photoshop.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/0layers_tblocks.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/16bit5x5.psd", QImage::Format_RGB32, Reference::Magick, 1},
                    CorpusCase{"psd/psd-tools/1layer.psb", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/1layer.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/2layers.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/empty-layer.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/4x4_8bit_rgb.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/4x4_8bit_rgba.psd", QImage::Format_RGB32, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/4x4_16bit_rgb.psd", QImage::Format_RGB32, Reference::Magick, 1},
                    CorpusCase{"psd/psd-tools/4x4_32bit_rgb.psd", QImage::Format_RGB32, Reference::Magick, 1},
                    CorpusCase{"psd/psd-tools/4x4_8bit_grayscale.psd", QImage::Format_Grayscale8, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/4x4_16bit_grayscale.psd", QImage::Format_Grayscale8, Reference::Magick, 1},
                    CorpusCase{"psd/psd-tools/4x4_32bit_grayscale.psd", QImage::Format_Grayscale8, Reference::Magick, 1},
                    CorpusCase{"psd/psd-tools/4x4_8bit_duotone.psd", QImage::Format_Grayscale8, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/4x4_1bit_bitmap.psd", QImage::Format_Mono, Reference::Magick, 0},
                    CorpusCase{"psd/psd-tools/4x4_8bit_cmyk.psd", QImage::Format_RGB32, Reference::MagickSrgb, 2},
                    // ImageMagick converts Lab with a D65 white, Photoshop's Lab is D50: a few levels apart.
                    CorpusCase{"psd/psd-tools/4x4_8bit_lab.psd", QImage::Format_RGB32, Reference::MagickSrgb, 20},
                    CorpusCase{"psd/psd-tools/transparentbg-gimp.psd", QImage::Format_ARGB32, Reference::Magick, 1}),
    [](const testing::TestParamInfo<CorpusCase> &info) {
        // Test names may hold only letters, digits and underscores: 4x4_8bit_rgb.psd becomes
        // 4x4_8bit_rgb_psd.
        QString name = QString::fromLatin1(info.param.file).section(u'/', -1);
        name.replace(u'.', u'_').replace(u'-', u'_');
        return name.toStdString();
    });

TEST(PsdRead, IndexedAndMultichannelDocumentsKeepTheirSamples)
{
    // ImageMagick reads neither as we do: the indexed file not at all, the multichannel one as
    // RGB. Multichannel is read as grey from its first channel, which ImageMagick shows as red.
    WorkImage indexed, multi, rgb;
    ASSERT_TRUE(LoadForTest(CorpusPath("psd/psd-tools/4x4_8bit_index_color.psd"), indexed).ok());
    ASSERT_TRUE(LoadForTest(CorpusPath("psd/psd-tools/4x4_16bit_multichannel.psd"), multi).ok());
    ASSERT_TRUE(LoadForTest(CorpusPath("psd/psd-tools/4x4_8bit_rgb.psd"), rgb).ok());
    EXPECT_EQ(indexed.Bitmap.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.Bitmap.colorCount(), 256);
    EXPECT_LE(MeanChannelDifference(indexed.Bitmap, rgb.Bitmap), 12.0); // a 256-colour palette of the same picture
    ASSERT_EQ(multi.Bitmap.format(), QImage::Format_Grayscale8);
    const QImage im = ReadWithImageMagick(CorpusPath("psd/psd-tools/4x4_16bit_multichannel.psd")).pixels;
    // Allows one level for rounding 16-bit samples down to 8 bits.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(qGray(multi.Bitmap.pixel(x, y)), qRed(im.pixel(x, y)), 1) << x << "," << y;
}

TEST(PsdRead, ResourcesGiveResolutionAndMetadata)
{
    WorkImage image;
    ASSERT_TRUE(LoadForTest(CorpusPath("psd/exiftool/Photoshop.psd"), image).ok());
    EXPECT_DOUBLE_EQ(image.Params.DpiX, 72.0);
    EXPECT_DOUBLE_EQ(image.Params.DpiY, 72.0);
    // 0x1C opens an IPTC dataset, and EXIF's TIFF header begins with its byte order, MM or II.
    EXPECT_TRUE(image.Params.Iptc.startsWith('\x1C'));
    EXPECT_TRUE(image.Params.Exif.startsWith("MM") || image.Params.Exif.startsWith("II"));
    EXPECT_TRUE(image.Params.Xmp.startsWith("<?xpacket begin="));
    EXPECT_EQ(image.Params.BitsPerSample, 8);
    EXPECT_EQ(image.Params.SamplesPerPixel, 3);

    // Photoshop keeps pixels per inch whatever unit it shows (this one shows centimetres).
    ASSERT_TRUE(LoadForTest(CorpusPath("psd/psd-tools/empty-layer.psd"), image).ok());
    EXPECT_NEAR(image.Params.DpiX, 72.0, 0.01);
}

// A small PSD with the given header fields and a raw image data section of `pixelBytes` bytes.
QByteArray handMadePsd(int version, quint32 width, quint32 height, int compression, const QByteArray &pixelBytes)
{
    // Fields are big-endian: signature, version, six reserved bytes, channel count 1, height
    // before width, depth 8 and mode 1. Then come zero lengths for colour mode data, image
    // resources, and layer and mask information, which takes eight bytes in a PSB (version 2). The
    // compression word comes last, before the pixel data.
    QByteArray d("8BPS", 4);
    auto u16 = [&d](quint16 v) { d.append(char(v >> 8)).append(char(v)); };
    auto u32 = [&](quint32 v) { u16(quint16(v >> 16)); u16(quint16(v)); };
    u16(quint16(version));
    d.append(6, '\0');
    u16(1);
    u32(height);
    u32(width);
    u16(8);
    u16(1); // grey
    u32(0);
    u32(0);
    if (version == 2)
        u32(0);
    u32(0);
    u16(quint16(compression));
    return d + pixelBytes;
}

TEST(PsdRead, DamagedFilesFailCleanly)
{
    struct Case {
        const char *name;
        QByteArray data;
        IOStatus status;
        bool warned;
    };
    // Rows 00 11 22 33 and 44 55 66 ff, so pixel (1, 0) is 0x11 in every case that opens.
    const QByteArray grey4x2 = QByteArray::fromHex("00112233445566ff");
    QByteArray sectionTooLong = handMadePsd(1, 4, 2, 0, grey4x2);
    // Offset 26 starts the colour mode data length, right after the 26-byte header. Setting its
    // low byte to 127 asks for more than the 48-byte file holds.
    sectionTooLong[26 + 3] = char(0x7F); // colour mode data longer than the file
    // The row table gives both rows 5 bytes. A PackBits count of 3 then copies the next four
    // bytes, so row 0 decodes whole and row 1 gets nothing, and the read warns.
    QByteArray rle = handMadePsd(1, 4, 2, 1, QByteArray::fromHex("00050005") + QByteArray::fromHex("0300112233"));
    // A single byte cannot hold the two-byte row lengths, so that read fails. Compression 2 is not
    // decoded and fails too. The 300000 x 300000 PSB is turned away as CannotOpen, not Failed.
    const Case cases[] = {
        {"intact raw", handMadePsd(1, 4, 2, 0, grey4x2), IOStatus::Ok, false},
        {"truncated raw", handMadePsd(1, 4, 2, 0, grey4x2.left(5)), IOStatus::Ok, true},
        {"truncated packbits", rle, IOStatus::Ok, true},
        {"row table cut off", handMadePsd(1, 4, 2, 1, QByteArray::fromHex("00")), IOStatus::Failed, false},
        {"section length past the end", sectionTooLong, IOStatus::Failed, false},
        {"zip compression", handMadePsd(1, 4, 2, 2, grey4x2), IOStatus::Failed, false},
        {"zero width", handMadePsd(1, 0, 2, 0, grey4x2), IOStatus::Failed, false},
        {"not a psd", QByteArray("8BPX") + QByteArray(40, '\0'), IOStatus::CannotOpen, false},
        // 300000 x 300000 is a legal PSB size far over the pixel budget: refused before allocating.
        {"huge psb", handMadePsd(2, 300000, 300000, 0, grey4x2), IOStatus::CannotOpen, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        IOContext context;
        const IOResult result = readBytes(c.data, image, context);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
        EXPECT_EQ(!result.warning.isEmpty(), c.warned);
        if (result.ok()) {
            ASSERT_EQ(image.Bitmap.size(), QSize(4, 2));
            EXPECT_EQ(qGray(image.Bitmap.pixel(1, 0)), 0x11);
        }
    }
}

// A header may claim no more picture than its image data can hold: raw rows while a sixteenth of
// them are there, PackBits rows while every two bytes stand for at most 128.
TEST(PsdRead, RefusesClaimsItsDataCannotHold)
{
    // 2048 x 4096 grey: 8 MiB of rows, over the size always allowed, so the bound decides.
    const qint64 decoded = 2048LL * 4096;
    // Raw data must hold the decoded excess over the always-allowed size, divided by the
    // uncompressed expansion. PackBits at its densest turns two bytes into 128, so its least is
    // that excess over 64.
    const qint64 leastRaw = (decoded - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    const qint64 leastPacked = (decoded - kAlwaysAllowedDecodedBytes) / 64;
    QByteArray packed;
    // The row table holds 4096 big-endian lengths of 32 bytes.
    for (int y = 0; y < 4096; ++y)
        packed.append(char(0)).append(char(32)); // each row 32 bytes long
    // Count -127 repeats the next byte 1 + 127 = 128 times, so 16 packets give 16 x 128 = 2048
    // pixels of grey 200 from 32 bytes.
    for (int y = 0; y < 4096; ++y)
        for (int run = 0; run < 16; ++run)
            packed.append(char(-127)).append(char(200)); // 128 times 200
    const QByteArray grey(decoded, char(200));

    // Cuts are probed 2048 raw or 64 packed bytes to either side of each bound, and the full
    // packed data reads without a warning. Every case that opens decodes grey 200, which the
    // lambda checks at its first pixel.
    const DataBoundCase cases[] = {
        {"16384 x 16384 in 100 bytes", handMadePsd(1, 16384, 16384, 0, QByteArray(100, '\0')), IOStatus::CannotOpen, false},
        {"packed 16384 x 16384 in 100 bytes", handMadePsd(1, 16384, 16384, 1, QByteArray(100, '\0')), IOStatus::CannotOpen,
         false},
        {"rows cut just above a sixteenth", handMadePsd(1, 2048, 4096, 0, grey.left(leastRaw + 2048)), IOStatus::Ok, true},
        {"rows cut just below a sixteenth", handMadePsd(1, 2048, 4096, 0, grey.left(leastRaw - 2048)), IOStatus::CannotOpen,
         false},
        {"one grey in PackBits, the most it packs", handMadePsd(1, 2048, 4096, 1, packed), IOStatus::Ok, false},
        {"PackBits cut just above its bound", handMadePsd(1, 2048, 4096, 1, packed.left(leastPacked + 64)), IOStatus::Ok,
         true},
        {"PackBits cut just below its bound", handMadePsd(1, 2048, 4096, 1, packed.left(leastPacked - 64)),
         IOStatus::CannotOpen, false},
    };
    ExpectDataBoundCases(PsdCodec(), cases, [](const QImage &picture) {
        EXPECT_EQ(picture.size(), QSize(2048, 4096));
        EXPECT_EQ(qGray(picture.pixel(0, 0)), 200);
    });
}

struct WriteCase {
    const char *name;
    QImage::Format format;
    bool alpha;
};

class PsdWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(PsdWrite, ImageMagickReadsWhatWeWrite)
{
    const WriteCase &c = GetParam();
    WorkImage image;
    image.Bitmap = TestPattern(300, 37, c.format); // rows long enough for several PackBits packets
    image.Params.DpiX = 300;
    image.Params.DpiY = 150;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.psd"));
    IOContext context;
    ASSERT_TRUE(SaveImageFile(path, image, context).ok());

    Magick::Image im;
    im.read(path.toStdString() + "[0]");
    // matte() reports whether ImageMagick found an alpha channel, which must agree with the case.
    EXPECT_EQ(im.matte(), c.alpha);
    EXPECT_NEAR(im.xResolution(), 300, 0.01);
    EXPECT_NEAR(im.yResolution(), 150, 0.01);
    const IndependentImage independent = ReadWithImageMagick(path);
    ASSERT_TRUE(independent.ok) << independent.error.toStdString();
    EXPECT_EQ(independent.magick, QStringLiteral("PSD"));
    const QImage expected = c.alpha ? image.Bitmap : image.Bitmap.convertToFormat(QImage::Format_RGB32);
    if (c.alpha) {
        // Colours pass through matting against white and back: compare them where they matter.
        QImage a = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage b = independent.pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(MaxChannelDifference(a, b), 2);
    } else {
        EXPECT_EQ(MaxChannelDifference(expected, independent.pixels), 0);
    }

    // Our own reader gives the same picture back.
    WorkImage back;
    ASSERT_TRUE(LoadForTest(path, back).ok());
    EXPECT_EQ(back.Bitmap.hasAlphaChannel(), c.alpha);
    EXPECT_DOUBLE_EQ(back.Params.DpiX, 300);
    // Alpha allows 2 levels for the matting round trip; opaque pictures must come back exact.
    EXPECT_LE(MaxChannelDifference(back.Bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                   expected.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              c.alpha ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PsdWrite,
                         testing::Values(WriteCase{"Grey", QImage::Format_Grayscale8, false},
                                         WriteCase{"Mono", QImage::Format_Mono, false},
                                         WriteCase{"Indexed", QImage::Format_Indexed8, true}, // a palette with alpha
                                         WriteCase{"Rgb", QImage::Format_RGB32, false},
                                         WriteCase{"Rgba", QImage::Format_ARGB32, true}),
                         [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST(PsdWrite, GreyStaysGreyAndRgbStaysRgb)
{
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        WorkImage image;
        image.Bitmap = TestPattern(5, 3, format);
        IOResult result;
        const QByteArray bytes = writeBytes(image, result);
        ASSERT_TRUE(result.ok());
        // The channel count is the big-endian word at offset 12 and the colour mode the one at 24,
        // as handMadePsd lays them out. Only Grayscale8 stays mode 1. Indexed8 is written as RGB,
        // with 4 channels where the bitmap has alpha and 3 otherwise.
        const int channels = (quint8(bytes[12]) << 8) | quint8(bytes[13]);
        const int mode = (quint8(bytes[24]) << 8) | quint8(bytes[25]);
        EXPECT_EQ(mode, format == QImage::Format_Grayscale8 ? 1 : 3);
        EXPECT_EQ(channels, format == QImage::Format_Grayscale8 ? 1 : image.Bitmap.hasAlphaChannel() ? 4 : 3);
    }
}

} // namespace
