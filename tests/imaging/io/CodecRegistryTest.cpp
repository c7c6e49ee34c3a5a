// The lookups of the codec table by name: the files a folder scan gathers and the writer of an
// output name; and detection by content where it looks past a file's first bytes.
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/Codecs.h"
#include "imaging/io/ImageIO.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

TEST(IsSupportedImageFile, AcceptsOnlyTheKnownExtensionsOfTheNamePart)
{
    const struct {
        const char *input;
        bool expected;
    } cases[] = {
        {"A.JPG", true},        {"a.Tif", true},          {"/photos/x.vocar", true},
        {"a.jpeg", true},       {"a.TIFF", true},         {"a.webp", true},         {"a", false},
        {"a.", false},          {"C:\\dir.png\\file", false}, {"/home/dir.png/file", false},
        {"photo.png:x", false}, {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(IsSupportedImageFile(QString::fromUtf8(c.input)), c.expected);
    }
}

// The names a scan gathers are fixed: the codecs of our own declare theirs (every name they read
// by, ".jpeg" and ".tiff" included), the fallback the rest.
TEST(IsSupportedImageFile, GathersTheScanNamesAndNoOthers)
{
    QStringList expected;
    for (const char *name : {"tif", "gif", "jpg", "pcx", "bmp", "ico", "cur", "png", "dcm", "wmf", "emf", "tga",
                             "pxm", "wbmp", "jp2", "j2k", "dcx", "crw", "psd", "iev", "lyr", "all", "wdp", "avi",
                             "mpg", "wmv", "dpx", "fits", "fpx", "hdf", "mat", "miff", "mtv", "palm", "pcl", "pict",
                             "pix", "pwp", "rla", "sgi", "sun", "svg", "ttf", "vocar", "viff", "xbm", "xcf", "xpm",
                             "jpeg", "jpe", "tiff", "webp", "pbm", "pgm", "ppm", "pnm"})
        expected << QString::fromLatin1(name);
    for (const QString &name : expected) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(IsSupportedImageFile(QStringLiteral("/photos/x.") + name));
        EXPECT_TRUE(IsSupportedImageFile(QStringLiteral("/photos/x.") + name.toUpper()));
    }
    QStringList declared;
    for (const ImageCodec *codec : AllCodecs())
        for (const char *name : codec->extensions().scanned)
            declared << QString::fromLatin1(name);
    declared.sort();
    expected.sort();
    EXPECT_EQ(declared, expected) << "each name is declared once, by one codec";
}

TEST(WriterForExtension, FindsEachWriterByItsNamesInAnyCase)
{
    const struct {
        const char *extension;
        const ImageCodec *writer;
    } cases[] = {
        {"jpg", &JpegCodec()}, {"JPEG", &JpegCodec()}, {"Jpe", &JpegCodec()}, {"png", &PngCodec()},
        {"gif", &GifCodec()},  {"tif", &TiffCodec()},  {"TIFF", &TiffCodec()}, {"bmp", &BmpCodec()},
        {"tga", &TgaCodec()},  {"pcx", &PcxCodec()},   {"ico", &IcoCodec()},   {"psd", &PsdCodec()},
        {"pdf", &PdfCodec()},
        // read, never written
        {"cur", nullptr}, {"webp", nullptr}, {"pnm", nullptr}, {"crw", nullptr}, {"sgi", nullptr},
        {"", nullptr},    {"jpg ", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(WriterForExtension(QString::fromLatin1(c.extension)), c.writer);
    }
    // A writer without a name could never be reached by a save; a name on a codec that cannot
    // write would lead saves to it.
    for (const ImageCodec *codec : AllCodecs()) {
        SCOPED_TRACE(ImageFileTypeName(codec->type()));
        EXPECT_EQ(codec->canWrite(), !codec->extensions().written.empty());
    }
}

// TGA has no signature: a header the plausibility test refuses (here for its interleave bits) is
// still a TGA by the TGA 2.0 footer at the end of the file, and the TGA reader takes it.
TEST(DetectImageFileType, TakesATgaByItsFooterAlone)
{
    WorkImage image;
    image.Bitmap = TestPattern(8, 4, QImage::Format_RGB32);
    QByteArray tga = WriteToMemory(TgaCodec(), image);
    tga[17] = char(quint8(tga[17]) | 0x40);
    EXPECT_EQ(DetectImageFileType(tga), ImageFileType::Tga);
    EXPECT_EQ(DetectImageFileType(tga.chopped(26)), ImageFileType::Unknown) << "without its footer";
    WorkImage read;
    IOContext context;
    const IOResult result = LoadImageData(tga, ReadOptions(), read, context);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(read.Bitmap.size(), QSize(8, 4));
}

} // namespace
