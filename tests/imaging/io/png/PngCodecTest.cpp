/*
 * Tests the PNG codec in both directions. Written files are checked with libpng directly for
 * header fields, pHYs and eXIf. Each row's filter byte is read from the inflated IDAT stream.
 * ImageMagick or Qt decodes the pixels as an independent check. Reading is tested on the PngSuite
 * colour types, corrupt and truncated files, a hand-built iTXt chunk, and headers claiming more
 * pixels than their compressed data could hold. inspectWithLibpng feeds the bytes to libpng
 * through readInput, and inspect holds the setjmp that turns libpng errors into a false return.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <memory>

namespace {

QByteArray writePng(const WorkImage &image)
{
    return WriteToMemory(PngCodec(), image);
}

IOResult readPng(const QByteArray &data, WorkImage &image)
{
    IOContext context;
    return PngCodec().read(data, ReadOptions{}, image, context);
}

quint32 be32(const QByteArray &data, qsizetype at)
{
    // Chunk lengths and CRCs in PNG are big-endian. For example, bytes 00 00 00 0D read as 13.
    const auto *p = reinterpret_cast<const quint8 *>(data.constData()) + at;
    return (quint32(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The concatenated IDAT payloads, inflated: filter byte plus row data, row after row.
QByteArray inflatedImageData(const QByteArray &png)
{
    QByteArray idat;
    // Skips the 8-byte signature, then steps chunk by chunk. Each chunk takes 4 length bytes, 4
    // type bytes, its data and a 4-byte CRC, hence 12 + length.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = be32(png, at);
        if (png.mid(at + 4, 4) == "IDAT")
            idat += png.mid(at + 8, length);
        at += 12 + length;
    }
    // Inflation fails with Z_BUF_ERROR if the rows exceed this 16 MiB buffer. size is then cut
    // down to the bytes actually produced.
    QByteArray raw(16 << 20, '\0');
    uLongf size = uLongf(raw.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &size, reinterpret_cast<const Bytef *>(idat.constData()),
                         uLong(idat.size())),
              Z_OK);
    raw.resize(qsizetype(size));
    return raw;
}

// What libpng itself reads from the header and the chunks we care about.
struct LibpngView {
    // The defaults stay in place when libpng fails before the header is read, so the comparisons
    // then fail visibly.
    int colorType = -1, bitDepth = 0, interlace = -1;
    png_uint_32 resX = 0, resY = 0;
    QByteArray exif;
};

struct PngInput {
    const QByteArray *data;
    std::size_t position;
};

void readInput(png_structp png, png_bytep out, png_size_t length)
{
    auto *in = static_cast<PngInput *>(png_get_io_ptr(png));
    // png_error does not return. It jumps back to inspect's setjmp, so no short copy takes place.
    if (in->position + length > std::size_t(in->data->size()))
        png_error(png, "short");
    std::memcpy(out, in->data->constData() + in->position, length);
    in->position += length;
}

bool inspect(png_structp png, png_infop info, LibpngView *view)
{
    // setjmp sits in this separate function so that libpng's longjmp on error lands in a frame
    // that is still live and returns false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // png_read_info reads only the chunks before the image data. pHYs and eXIf are therefore seen
    // only when the writer places them ahead of IDAT.
    png_read_info(png, info);
    view->colorType = png_get_color_type(png, info);
    view->bitDepth = png_get_bit_depth(png, info);
    view->interlace = png_get_interlace_type(png, info);
    int unit = 0;
    png_get_pHYs(png, info, &view->resX, &view->resY, &unit);
    png_bytep exif = nullptr;
    png_uint_32 size = 0;
    if (png_get_eXIf_1(png, info, &size, &exif))
        view->exif = QByteArray(reinterpret_cast<const char *>(exif), qsizetype(size));
    return true;
}

LibpngView inspectWithLibpng(const QByteArray &data)
{
    LibpngView view;
    PngInput input{&data, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &input, readInput);
    // A failed inspection is recorded, but the view is still returned with whatever fields were
    // filled before the error.
    EXPECT_TRUE(inspect(png, info, &view));
    png_destroy_read_struct(&png, &info, nullptr);
    return view;
}

// A minimal little-endian EXIF block holding Orientation = 1.
QByteArray smallExif()
{
    return QByteArray("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26);
}

// bitsPerSample and filter are what the writer is asked for. colorType and bitDepth are what
// libpng must find in the header.
struct WriteCase {
    const char *name;
    QImage::Format format;
    int bitsPerSample;
    bool interlaced;
    int filter;
    int colorType;
    int bitDepth;
};

class PngWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PngWrite, StoresTheBitmapDepthAndReadsBackExactly)
{
    const WriteCase &c = GetParam();
    WorkImage image;
    image.Bitmap = TestPattern(37, 21, c.format);
    image.Params.BitsPerSample = c.bitsPerSample;
    // For 4 bits the picture is replaced by a 16-colour Indexed8 one, so every index fits in a
    // nibble.
    if (c.bitsPerSample == 4)
        image.Bitmap = TestPattern(37, 21, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, [] {
            QList<QRgb> table;
            for (int i = 0; i < 16; ++i)
                table.append(qRgb(i * 17, 255 - i * 17, (i * 40) % 256));
            return table;
        }());
    image.Params.Png.Interlaced = c.interlaced;
    image.Params.Png.Filter = c.filter;
    const QByteArray png = writePng(image);

    const LibpngView view = inspectWithLibpng(png);
    EXPECT_EQ(view.colorType, c.colorType);
    EXPECT_EQ(view.bitDepth, c.bitDepth);
    EXPECT_EQ(view.interlace, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);

    // Adam7 passes have rows of differing widths, so the one-row-size layout check applies only to
    // non-interlaced files.
    if (!c.interlaced) { // every row starts with the one filter asked for
        const int channels = c.colorType == PNG_COLOR_TYPE_RGB ? 3 : c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
        // One filter byte plus the packed samples, rounded up to whole bytes. RGB at 8 bits gives
        // 1 + 888/8 = 112. Mono gives 1 + (37 + 7)/8 = 6.
        const int rowBytes = 1 + (image.Bitmap.width() * channels * c.bitDepth + 7) / 8;
        const QByteArray raw = inflatedImageData(png);
        ASSERT_EQ(raw.size(), qsizetype(rowBytes) * image.Bitmap.height());
        // Filter option 0 must give filter type 0 (None), 1 gives 1 (Sub), and any other value
        // gives 4 (Paeth).
        const int expectedFilter = c.filter == 0 ? 0 : c.filter == 1 ? 1 : 4;
        for (int y = 0; y < image.Bitmap.height(); ++y)
            ASSERT_EQ(int(raw[y * rowBytes]), expectedFilter) << "row " << y;
    }

    const IndependentImage magick = ReadWithImageMagick(png);
    ASSERT_TRUE(magick.ok) << magick.error.toStdString();
    EXPECT_EQ(MaxChannelDifference(magick.pixels, image.Bitmap), 0);

    WorkImage back;
    ASSERT_TRUE(readPng(png, back).ok());
    EXPECT_EQ(MaxChannelDifference(back.Bitmap, image.Bitmap), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PngWrite,
    ::testing::Values(WriteCase{"Mono", QImage::Format_Mono, 1, false, 2, PNG_COLOR_TYPE_PALETTE, 1},
                      WriteCase{"Indexed8", QImage::Format_Indexed8, 8, false, 0, PNG_COLOR_TYPE_PALETTE, 8},
                      WriteCase{"Indexed4", QImage::Format_Indexed8, 4, false, 1, PNG_COLOR_TYPE_PALETTE, 4},
                      WriteCase{"Gray", QImage::Format_Grayscale8, 8, false, 1, PNG_COLOR_TYPE_GRAY, 8},
                      WriteCase{"Rgb", QImage::Format_RGB32, 8, false, 0, PNG_COLOR_TYPE_RGB, 8},
                      WriteCase{"Argb", QImage::Format_ARGB32, 8, false, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8},
                      WriteCase{"ArgbInterlaced", QImage::Format_ARGB32, 8, true, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8},
                      WriteCase{"IndexedInterlaced", QImage::Format_Indexed8, 8, true, 1, PNG_COLOR_TYPE_PALETTE, 8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PngWrite, PaletteAlphaBecomesTrns)
{
    WorkImage image;
    image.Bitmap = QImage(4, 1, QImage::Format_Indexed8);
    // Entries with alpha 0 and 128 can only be kept in a palette PNG through a tRNS chunk. Indices
    // 0, 1, 2, 0 use every entry.
    image.Bitmap.setColorTable({qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 128), qRgb(0, 0, 255)});
    for (int x = 0; x < 4; ++x)
        image.Bitmap.setPixel(x, 0, uint(x % 3));
    const IndependentImage magick = ReadWithImageMagick(writePng(image));
    ASSERT_TRUE(magick.ok);
    EXPECT_EQ(MaxChannelDifference(magick.pixels, image.Bitmap), 0);
}

TEST(PngWrite, CompressionLevelChangesTheSize)
{
    WorkImage image;
    image.Bitmap = TestPattern(200, 150, QImage::Format_RGB32);
    image.Params.Png.Compression = 0;
    const qsizetype stored = writePng(image).size();
    image.Params.Png.Compression = 9;
    const qsizetype packed = writePng(image).size();
    // At level 0 the file holds every RGB byte plus filter bytes and chunk overhead, so it must
    // exceed 200 * 150 * 3 = 90000.
    EXPECT_GT(stored, 200 * 150 * 3);
    EXPECT_LT(packed, stored / 2);
}

TEST(PngWrite, StoresResolutionAndExif)
{
    WorkImage image;
    image.Bitmap = TestPattern(8, 8, QImage::Format_RGB32);
    image.Params.DpiX = 300;
    image.Params.DpiY = 150;
    image.Params.Exif = smallExif();
    const QByteArray png = writePng(image);
    const LibpngView view = inspectWithLibpng(png);
    // pHYs stores pixels per metre. 300 dpi / 0.0254 = 11811.02, which rounds to 11811, and 150
    // dpi gives 5905.5, which rounds to 5906. Reading back must turn these into the same dpi.
    EXPECT_EQ(view.resX, 11811u);
    EXPECT_EQ(view.resY, 5906u);
    EXPECT_TRUE(view.exif.startsWith("II*")) << view.exif.toHex().toStdString();

    WorkImage back;
    ASSERT_TRUE(readPng(png, back).ok());
    EXPECT_DOUBLE_EQ(back.Params.DpiX, 300);
    EXPECT_DOUBLE_EQ(back.Params.DpiY, 150);
    EXPECT_TRUE(back.Params.Exif.startsWith("II*"));
}

// The colour of a fully transparent pixel is invisible, and readers differ in what they keep.
QImage withoutHiddenColors(const QImage &image)
{
    // Fully transparent pixels become 0 in every channel, so only visible colour takes part in the
    // comparison.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) == 0)
                row[x] = 0;
    }
    return argb;
}

// Reader against an independent decode over every colour type and depth of PngSuite.
class PngSuiteRead : public ::testing::TestWithParam<std::pair<const char *, QImage::Format>> {};

TEST_P(PngSuiteRead, MatchesAnIndependentDecode)
{
    const QString path = CorpusPath(QStringLiteral("png-suite/%1").arg(QLatin1String(GetParam().first)));
    WorkImage image;
    // The context comes from a temporary unique_ptr and lives until the end of this statement,
    // long enough for the read.
    const IOResult result = PngCodec().read(ReadTestFile(path), ReadOptions{}, image, *std::make_unique<IOContext>());
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_TRUE(result.warning.isEmpty());
    // The expected formats show the mapping. Grey at any depth becomes Grayscale8 and RGB becomes
    // RGB32. Palettes stay Indexed8 even with tRNS, and grey or RGB with tRNS becomes ARGB32.
    EXPECT_EQ(image.Bitmap.format(), GetParam().second);
    // Qt's own PNG reader, which like ours leaves gamma alone (ImageMagick applies the suite's
    // gAMA chunks); 16-bit samples may round one step apart.
    const QImage qt(path);
    ASSERT_FALSE(qt.isNull());
    EXPECT_LE(MaxChannelDifference(withoutHiddenColors(image.Bitmap), withoutHiddenColors(qt)), 1);
    // Every file listed is 32 pixels wide, so the original width must be reported as 32.
    EXPECT_EQ(image.Params.OriginalWidth, 32);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngSuiteRead,
    ::testing::Values(std::pair{"basn0g01.png", QImage::Format_Grayscale8}, std::pair{"basn0g02.png", QImage::Format_Grayscale8},
                      std::pair{"basn0g16.png", QImage::Format_Grayscale8}, std::pair{"basi0g04.png", QImage::Format_Grayscale8},
                      std::pair{"basn2c08.png", QImage::Format_RGB32}, std::pair{"basi2c16.png", QImage::Format_RGB32},
                      std::pair{"basn3p01.png", QImage::Format_Indexed8}, std::pair{"basi3p04.png", QImage::Format_Indexed8},
                      std::pair{"basn3p08.png", QImage::Format_Indexed8}, std::pair{"basn4a08.png", QImage::Format_ARGB32},
                      std::pair{"basi4a16.png", QImage::Format_ARGB32}, std::pair{"basn6a16.png", QImage::Format_ARGB32},
                      std::pair{"basi6a08.png", QImage::Format_ARGB32}, std::pair{"tbbn0g04.png", QImage::Format_ARGB32},
                      std::pair{"tbrn2c08.png", QImage::Format_ARGB32}, std::pair{"tbbn3p08.png", QImage::Format_Indexed8}),
    [](const auto &info) {
        // The test name is the file name without its extension, for example basn0g01.
        std::string name = info.param.first;
        return name.substr(0, name.find('.'));
    });

TEST(PngRead, ReportsStoredDepthAndMetadata)
{
    WorkImage image;
    ASSERT_TRUE(readPng(ReadTestFile(CorpusPath("png-suite/basn6a16.png")), image).ok());
    EXPECT_EQ(image.Params.BitsPerSample, 16);
    EXPECT_EQ(image.Params.SamplesPerPixel, 4);
    EXPECT_EQ(image.Params.FileType, ImageFileType::Png);
}

TEST(PngRead, ReadsXmpFromItxt)
{
    // A PNG written with libpng directly: an iTXt chunk with the XMP keyword.
    WorkImage source;
    source.Bitmap = TestPattern(4, 4, QImage::Format_RGB32);
    QByteArray png = writePng(source);
    const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    // The iTXt layout: keyword, null terminator, compression flag 0, compression method 0, an
    // empty language tag and an empty translated keyword, each closed by a null. That makes five
    // zero bytes before the uncompressed text.
    QByteArray body = QByteArray("XML:com.adobe.xmp") + '\0' + '\0' + '\0' + '\0' + '\0' + xmp;
    QByteArray chunk;
    // The length field counts only the data, not the type bytes.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((body.size() >> shift) & 0xFF);
    const QByteArray typed = "iTXt" + body;
    // The chunk CRC covers the type and the data together.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
    chunk += typed;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((crc >> shift) & 0xFF);
    // The signature is 8 bytes and IHDR takes 12 + 13 = 25, so offset 33 is the start of the next
    // chunk.
    png.insert(8 + 25, chunk); // after IHDR
    WorkImage image;
    const IOResult result = readPng(png, image);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_TRUE(result.warning.isEmpty());
    EXPECT_EQ(image.Params.Xmp, xmp);
}

TEST(PngRead, AnimatedPngShowsItsDefaultImage)
{
    const QString path = CorpusPath("png-extra/wpt-apng/fcTL-dispose-in-region-none.png");
    WorkImage image;
    ASSERT_TRUE(readPng(ReadTestFile(path), image).ok());
    const IndependentImage magick = ReadWithImageMagick(path);
    ASSERT_TRUE(magick.ok);
    // An APNG's default image is the one in IDAT, which ImageMagick also shows. Any other frame
    // would differ.
    EXPECT_EQ(MaxChannelDifference(image.Bitmap, magick.pixels), 0);
}

TEST(PngRead, RefusesCorruptFiles)
{
    for (const char *name : {"xc1n0g08.png", "xc9n2c08.png", "xcrn0g04.png", "xcsn0g01.png", "xd0n2c08.png",
                             "xd3n2c08.png", "xd9n2c08.png", "xdtn0g01.png", "xhdn0g08.png", "xlfn0g04.png",
                             "xs1n0g01.png", "xs2n0g01.png", "xs4n0g01.png", "xs7n0g01.png"}) {
        SCOPED_TRACE(name);
        WorkImage image;
        // Each of these files must be refused. The status is not checked, only that the read
        // fails.
        EXPECT_FALSE(readPng(ReadTestFile(CorpusPath(QStringLiteral("png-suite/") + name)), image).ok());
    }
}

TEST(PngRead, SalvagesATruncatedFileWithAWarning)
{
    for (const char *name : {"wuffs-hippopotamus.regular.truncated.png", "wuffs-hippopotamus.interlaced.truncated.png"}) {
        SCOPED_TRACE(name);
        WorkImage image;
        const IOResult result = readPng(ReadTestFile(CorpusPath(QStringLiteral("malformed/png/") + name)), image);
        // A truncated file is still read, at its full 36 x 28 size, with a warning rather than an
        // error.
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_FALSE(result.warning.isEmpty());
        EXPECT_EQ(image.Bitmap.size(), QSize(36, 28));
    }
}

// The PNG with its header's size changed and the header's CRC made good again.
QByteArray withClaimedSize(QByteArray png, quint32 width, quint32 height)
{
    // Width and height sit at offsets 16 and 20 (8 signature bytes, then IHDR's length and type)
    // and are written big-endian.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    // The IHDR CRC covers its type and 13 data bytes, the 17 bytes from offset 12. It is stored at
    // 29, so libpng accepts the changed header.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return png;
}

// A header may claim no more picture than deflate could inflate from the file: 1032 bytes from
// each byte at most.
TEST(PngRead, RefusesClaimsItsDataCannotHold)
{
    // 4096 x 4096 of one grey at the strongest compression: as dense as deflate gets, and 16 MiB
    // of rows, over the size always allowed, so the bound decides.
    WorkImage solid;
    solid.Bitmap = QImage(4096, 4096, QImage::Format_Grayscale8);
    solid.Bitmap.fill(0);
    solid.Params.Png.Compression = 9;
    solid.Params.Png.Filter = 0;
    const QByteArray dense = writePng(solid);
    // Rows are 1 filter byte + 4096 samples, 4097 * 4096 = 16,781,312 bytes. Beyond the
    // always-allowed amount each file byte may account for at most 1032, so this is the smallest
    // file that may claim the picture.
    const qint64 least = ((1 + 4096LL) * 4096 - kAlwaysAllowedDecodedBytes) / 1032;
    ASSERT_GT(dense.size(), least + 512) << "the cuts below must fall inside the file";

    WorkImage small;
    small.Bitmap = TestPattern(4, 4, QImage::Format_RGB32);
    // The header claims 16384 x 16384 RGB pixels, but only a few hundred bytes of data follow.
    const QByteArray huge = withClaimedSize(writePng(small), 16384, 16384);
    ASSERT_LT(huge.size(), 300);

    // The two cuts sit 512 bytes on either side of the bound, so the bound alone decides between
    // accepting and refusing.
    const DataBoundCase cases[] = {
        {"RGB 16384 x 16384 in a few hundred bytes", huge, IOStatus::CannotOpen, false},
        {"one grey at the strongest compression", dense, IOStatus::Ok, false},
        {"cut just above the bound", dense.left(least + 512), IOStatus::Ok, true},
        {"cut just below the bound", dense.left(least - 512), IOStatus::CannotOpen, false},
    };
    // Runs each case through the codec. The callback checks the size of each picture that is
    // decoded.
    ExpectDataBoundCases(PngCodec(), cases, [](const QImage &picture) {
        EXPECT_EQ(picture.size(), QSize(4096, 4096));
    });
}

} // namespace
