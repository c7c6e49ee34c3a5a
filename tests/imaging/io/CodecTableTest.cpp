// What every codec of the table must do, whatever its format: stop when Cancel is pressed in the
// progress callback, survive a file cut short, refuse a header that claims more than the pixel
// budget before allocating, and claim its own files by content ahead of every later codec. The
// suite runs over AllCodecs(); each codec needs a fixture below, so a codec added to the table
// without one fails here.
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/Codecs.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cctype>
#include <string>

// The sanitizers' allocator reports every allocation to hooks installed here; a build without a
// sanitizer runtime leaves this null.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void *, std::size_t),
                                                         void (*onFree)(const volatile void *)) __attribute__((weak));

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// The largest single allocation since construction, of malloc and new alike, libraries included.
class AllocationWatch {
public:
    AllocationWatch()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        watching_ = installed;
        largest_ = 0;
    }
    bool watching() const { return watching_; }
    std::size_t largest() const { return largest_; }

private:
    static void onMalloc(const volatile void *, std::size_t size)
    {
        std::size_t seen = largest_;
        while (size > seen && !largest_.compare_exchange_weak(seen, size)) {
        }
    }
    static void onFree(const volatile void *) {}

    static inline std::atomic<std::size_t> largest_{0};
    bool watching_ = false;
};

void put16le(QByteArray &data, qsizetype at, quint16 value)
{
    data[at] = char(value);
    data[at + 1] = char(value >> 8);
}

void put32le(QByteArray &data, qsizetype at, quint32 value)
{
    put16le(data, at, quint16(value));
    put16le(data, at + 2, quint16(value >> 16));
}

void put16be(QByteArray &data, qsizetype at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}

void put32be(QByteArray &data, qsizetype at, quint32 value)
{
    put16be(data, at, quint16(value >> 16));
    put16be(data, at + 2, quint16(value));
}

quint32 get32le(const QByteArray &data, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

WorkImage picture()
{
    WorkImage image;
    image.Bitmap = TestPattern(kWidth, kHeight, QImage::Format_RGB32);
    // One icon entry, so that a cut anywhere reaches the entry that is read.
    image.Params.Ico.Sizes[0] = QSize(64, 64);
    image.Params.Ico.BitCount[0] = 32;
    return image;
}

QByteArray ownFile(const ImageCodec &codec)
{
    return WriteToMemory(codec, picture());
}

// A picture in one of ImageMagick's formats, for the codecs that only read.
QByteArray magickFile(const char *format)
{
    Magick::InitializeMagick(nullptr);
    const QImage argb = picture().Bitmap.convertToFormat(QImage::Format_ARGB32);
    Magick::Image image(std::size_t(kWidth), std::size_t(kHeight), "BGRA", Magick::CharPixel, argb.constBits());
    image.matte(false);
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

QByteArray pnmFile()
{
    const QImage rgb = picture().Bitmap.convertToFormat(QImage::Format_RGB888);
    QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(kWidth).arg(kHeight).toLatin1();
    for (int y = 0; y < kHeight; ++y)
        ppm.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), kWidth * 3);
    return ppm;
}

// Sets ImageWidth, ImageLength and RowsPerStrip of IFD0 and of every SubIFD of a TIFF to
// `side`, as LONG values, in the file's byte order.
QByteArray withTiffSides(QByteArray tiff, quint32 side)
{
    const bool little = tiff.startsWith("II");
    const auto get = [&](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint32(quint8(tiff[at + i])) << (8 * (little ? i : bytes - 1 - i));
        return value;
    };
    const auto put = [&](qsizetype at, int bytes, quint32 value) {
        for (int i = 0; i < bytes; ++i)
            tiff[at + i] = char(value >> (8 * (little ? i : bytes - 1 - i)));
    };
    QList<quint32> directories{get(4, 4)};
    for (qsizetype d = 0; d < directories.size(); ++d) {
        const quint32 ifd = directories[d];
        const quint32 count = get(ifd, 2);
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype entry = ifd + 2 + 12 * qsizetype(i);
            const quint32 tag = get(entry, 2);
            const quint32 values = get(entry + 4, 4);
            if (tag == 256 || tag == 257 || tag == 278) {
                put(entry + 2, 2, 4);
                put(entry + 4, 4, 1);
                put(entry + 8, 4, side);
            } else if (tag == 330) { // SubIFDs
                const qsizetype at = values == 1 ? entry + 8 : get(entry + 8, 4);
                for (quint32 k = 0; k < values; ++k)
                    directories.append(get(at + 4 * k, 4));
            }
        }
    }
    return tiff;
}

// Headers that claim pictures of billions of pixels, each otherwise a file of its codec.

QByteArray jpegBomb()
{
    QByteArray jpeg = ownFile(JpegCodec());
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    EXPECT_GT(sof, 0);
    put16be(jpeg, sof + 5, 0xFFD0); // height
    put16be(jpeg, sof + 7, 0xFFD0); // width
    return jpeg;
}

QByteArray pngBomb()
{
    QByteArray png = ownFile(PngCodec());
    put32be(png, 16, 100000); // IHDR width
    put32be(png, 20, 100000); // IHDR height
    const auto *typeAndData = reinterpret_cast<const Bytef *>(png.constData() + 12);
    put32be(png, 29, quint32(crc32(0, typeAndData, 17)));
    return png;
}

QByteArray gifBomb()
{
    QByteArray gif = ownFile(GifCodec());
    put16le(gif, 6, 65535); // logical screen
    put16le(gif, 8, 65535);
    return gif;
}

QByteArray tiffBomb()
{
    return withTiffSides(ownFile(TiffCodec()), 100000);
}

QByteArray bmpBomb()
{
    QByteArray bmp = ownFile(BmpCodec());
    put32le(bmp, 18, 100000);
    put32le(bmp, 22, 100000);
    return bmp;
}

QByteArray tgaBomb()
{
    QByteArray tga = ownFile(TgaCodec());
    put16le(tga, 12, 65535);
    put16le(tga, 14, 65535);
    return tga;
}

QByteArray pcxBomb()
{
    QByteArray pcx = ownFile(PcxCodec());
    put16le(pcx, 8, 65535); // the last column and row: 65536 x 65536
    put16le(pcx, 10, 65535);
    return pcx;
}

QByteArray icoBomb()
{
    QByteArray ico = ownFile(IcoCodec());
    const quint32 entry = get32le(ico, 6 + 12);
    EXPECT_EQ(get32le(ico, entry), 40u) << "the entry is a DIB";
    put32le(ico, entry + 4, 100000);
    put32le(ico, entry + 8, 200000); // the DIB counts the AND mask's rows too
    return ico;
}

QByteArray psdBomb()
{
    QByteArray psd = ownFile(PsdCodec());
    put32be(psd, 14, 30000); // the largest height and width a PSD may have
    put32be(psd, 18, 30000);
    return psd;
}

// A VP8X header alone, claiming a canvas of 30000 x 30000 (libwebp refuses canvases of 2^32
// pixels and more itself). It is marked animated: libwebp then takes the canvas size from it
// without looking for the frames.
QByteArray webpBomb()
{
    QByteArray webp("RIFF\0\0\0\0WEBPVP8X\x0a\0\0\0\x02\0\0\0", 24);
    for (int side = 0; side < 2; ++side)
        webp.append(char((30000 - 1) & 0xFF)).append(char((30000 - 1) >> 8)).append('\0');
    put32le(webp, 4, quint32(webp.size() - 8));
    return webp;
}

QByteArray pnmBomb()
{
    return QByteArray("P6\n100000 100000\n255\n\x01\x02\x03");
}

QByteArray rawBomb()
{
    return withTiffSides(ReadTestFile(CorpusPath(QStringLiteral("raw/exiftool/DNG.dng"))), 60000);
}

QByteArray fallbackBomb()
{
    return QByteArray("id=ImageMagick  version=1.0\nclass=DirectClass  colors=0  matte=False\n"
                      "columns=60000  rows=60000  depth=8\n\f\n:\x1a");
}

enum class Reading { Reads, WritesOnly };

struct CodecFixture {
    ImageFileType type;
    Reading reading;
    QByteArray (*file)(); // a file of the codec: what it writes, where it writes
    QByteArray (*bomb)(); // null for a codec that reads nothing
};

const CodecFixture kFixtures[] = {
    {ImageFileType::Jpeg, Reading::Reads, [] { return ownFile(JpegCodec()); }, jpegBomb},
    {ImageFileType::Png, Reading::Reads, [] { return ownFile(PngCodec()); }, pngBomb},
    {ImageFileType::Gif, Reading::Reads, [] { return ownFile(GifCodec()); }, gifBomb},
    {ImageFileType::Tiff, Reading::Reads, [] { return ownFile(TiffCodec()); }, tiffBomb},
    {ImageFileType::Bmp, Reading::Reads, [] { return ownFile(BmpCodec()); }, bmpBomb},
    {ImageFileType::Tga, Reading::Reads, [] { return ownFile(TgaCodec()); }, tgaBomb},
    {ImageFileType::Pcx, Reading::Reads, [] { return ownFile(PcxCodec()); }, pcxBomb},
    {ImageFileType::Ico, Reading::Reads, [] { return ownFile(IcoCodec()); }, icoBomb},
    {ImageFileType::Psd, Reading::Reads, [] { return ownFile(PsdCodec()); }, psdBomb},
    {ImageFileType::Pdf, Reading::WritesOnly, [] { return ownFile(PdfCodec()); }, nullptr},
    {ImageFileType::WebP, Reading::Reads, [] { return magickFile("WEBP"); }, webpBomb},
    {ImageFileType::Pnm, Reading::Reads, pnmFile, pnmBomb},
    {ImageFileType::CameraRaw, Reading::Reads,
     [] { return ReadTestFile(CorpusPath(QStringLiteral("raw/exiftool/DNG.dng"))); }, rawBomb},
    {ImageFileType::Other, Reading::Reads, [] { return magickFile("SUN"); }, fallbackBomb},
};

const CodecFixture *fixtureFor(ImageFileType type)
{
    for (const CodecFixture &fixture : kFixtures)
        if (fixture.type == type)
            return &fixture;
    return nullptr;
}

std::string caseName(const ImageCodec *codec)
{
    std::string name;
    for (const char *c = ImageFileTypeName(codec->type()); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// Counts the progress calls of one operation and, when asked, aborts at call stopAt, as a press
// of Cancel does.
class Canceller {
public:
    explicit Canceller(int stopAt = 0) : stopAt_(stopAt) {}
    Canceller(const Canceller &) = delete;
    Canceller &operator=(const Canceller &) = delete;

    IOContext &context() { return context_; }
    int calls() const { return calls_; }

private:
    int stopAt_;
    int calls_ = 0;
    IOContext context_{[this](int) {
        if (++calls_ == stopAt_)
            context_.abort();
    }};
};

// The calls to stop at: the first, and one half-way through an uncancelled run of several. The
// last report may say that the work is done, and a codec may then finish it.
QList<int> stopPoints(int calls)
{
    if (calls / 2 > 1)
        return {1, calls / 2};
    return {1};
}

class EveryCodec : public testing::TestWithParam<const ImageCodec *> {
protected:
    void SetUp() override
    {
        fixture_ = fixtureFor(codec().type());
        ASSERT_NE(fixture_, nullptr) << "the codec has no fixture in kFixtures";
    }
    const ImageCodec &codec() const { return *GetParam(); }
    const CodecFixture &fixture() const { return *fixture_; }
    bool reads() const { return fixture_->reading == Reading::Reads; }

private:
    const CodecFixture *fixture_ = nullptr;
};

TEST_P(EveryCodec, CancelInTheProgressCallbackStopsAReadAndAWrite)
{
    if (reads()) {
        const QByteArray file = fixture().file();
        Canceller uncancelled;
        WorkImage image;
        const IOResult whole = codec().read(file, ReadOptions(), image, uncancelled.context());
        ASSERT_TRUE(whole.ok()) << whole.message.toStdString();
        ASSERT_GE(uncancelled.calls(), 1) << "a reader that reports no progress cannot be cancelled";
        for (const int stopAt : stopPoints(uncancelled.calls())) {
            SCOPED_TRACE(testing::Message() << "read cancelled at call " << stopAt << " of " << uncancelled.calls());
            Canceller cancel(stopAt);
            WorkImage out;
            EXPECT_EQ(codec().read(file, ReadOptions(), out, cancel.context()).status, IOStatus::Aborted);
            EXPECT_EQ(cancel.calls(), stopAt) << "no progress is reported after the stop";
        }
    }
    if (codec().canWrite()) {
        Canceller uncancelled;
        MemorySink sink;
        const IOResult whole = codec().write(picture(), sink, uncancelled.context());
        ASSERT_TRUE(whole.ok()) << whole.message.toStdString();
        ASSERT_GE(uncancelled.calls(), 1) << "a writer that reports no progress cannot be cancelled";
        for (const int stopAt : stopPoints(uncancelled.calls())) {
            SCOPED_TRACE(testing::Message() << "write cancelled at call " << stopAt << " of " << uncancelled.calls());
            Canceller cancel(stopAt);
            MemorySink out;
            EXPECT_EQ(codec().write(picture(), out, cancel.context()).status, IOStatus::Aborted);
            EXPECT_EQ(cancel.calls(), stopAt) << "no progress is reported after the stop";
        }
    }
}

// Cut inside the header or the picture data, a file gives a picture with a warning or a clean
// error; cut by its last byte only, it may also read without a warning (a trailer or a footer
// lost).
TEST_P(EveryCodec, AFileCutShortReadsSalvagedOrFailsCleanly)
{
    const QByteArray whole = fixture().file();
    const qsizetype size = whole.size();
    for (const qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(16), size / 4, size / 2, size * 3 / 4, size - 1}) {
        SCOPED_TRACE(testing::Message() << "cut to " << length << " of " << size << " bytes");
        const QByteArray cut = whole.left(length);
        int count = 0;
        const IOResult counted = codec().imageCount(cut, count);
        EXPECT_TRUE(counted.ok() || !counted.message.isEmpty());
        WorkImage image;
        IOContext context;
        const IOResult result = codec().read(cut, ReadOptions(), image, context);
        if (!result.ok()) {
            EXPECT_TRUE(result.status == IOStatus::CannotOpen || result.status == IOStatus::Failed)
                << int(result.status);
            EXPECT_FALSE(result.message.isEmpty());
            continue;
        }
        EXPECT_TRUE(reads()) << "a codec that reads nothing delivered a picture";
        EXPECT_FALSE(image.Bitmap.isNull());
        if (length < size - 1) {
            EXPECT_FALSE(result.warning.isEmpty()) << "a picture from a damaged file comes with a warning";
        }
    }
}

// The allocation limit is far above any header, row or table a reader needs, and far below the
// gigabytes the claimed pictures would take.
constexpr std::size_t kLargeAllocation = 64u * 1024 * 1024;

TEST_P(EveryCodec, AHeaderOverThePixelBudgetIsRefusedBeforeAllocating)
{
    if (!reads())
        GTEST_SKIP() << "the codec reads nothing";
    const QByteArray bomb = fixture().bomb();
    ASSERT_EQ(DetectImageFileType(bomb), codec().type()) << "the file must reach this codec";
    WorkImage image;
    IOContext context;
    const AllocationWatch watch;
    const IOResult result = codec().read(bomb, ReadOptions(), image, context);
    EXPECT_EQ(result.status, IOStatus::CannotOpen) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("exceeds the limit"))) << result.message.toStdString();
    EXPECT_TRUE(image.Bitmap.isNull());
    if (watch.watching()) {
        EXPECT_LT(watch.largest(), kLargeAllocation);
    }
}

// The codec's files are told by content as its own, and its probes, given only the bytes they
// ask for, claim no file of a codec further down the table (a codec further up may be a narrower
// format inside a broader one: camera RAW in TIFF; the fallback claims whatever is left).
TEST_P(EveryCodec, ClaimsItsOwnFilesAndNoneOfTheCodecsAfterIt)
{
    EXPECT_EQ(DetectImageFileType(fixture().file()), codec().type());
    const QList<const ImageCodec *> table = AllCodecs();
    for (qsizetype later = table.indexOf(&codec()) + 1; later < table.size(); ++later) {
        const CodecFixture *other = fixtureFor(table[later]->type());
        ASSERT_NE(other, nullptr);
        const QByteArray file = other->file();
        for (const FileSignature &signature : codec().signatures())
            EXPECT_FALSE(signature.claims(file))
                << ImageFileTypeName(signature.type) << " claims the file of " << ImageFileTypeName(other->type);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryCodec, testing::ValuesIn(AllCodecs()),
                         [](const testing::TestParamInfo<const ImageCodec *> &info) { return caseName(info.param); });

} // namespace
