// Files of a few hundred bytes whose headers claim pictures of 16384 x 16384: within the pixel
// budget, but far more than their data could ever fill. Each is refused like an unreadable file
// before its picture is allocated, and the job goes on. The program runs with every allocation
// above 64 MB turned into a crash, and its peak resident size must stay near that of converting
// one small picture.
#include "RefusedSources.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <webp/encode.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// An ASan build of velmoz-batch converting one 32 x 24 picture peaks at about 43 MB resident. A
// reader that filled a claimed 16384 x 16384 picture would touch 256 MB at the least, even a row
// at a time.
constexpr long kPeakResidentKb = 192 * 1024;

QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray be(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A 40-byte bitmap info header.
QByteArray dibHeader(int width, int height, int bits, quint32 compression)
{
    return le(40, 4) + le(quint32(width), 4) + le(quint32(height), 4) + le(1, 2) + le(quint32(bits), 2) +
           le(compression, 4) + QByteArray(20, '\0');
}

// 24 bits, 16384 x 16384, in 154 bytes.
QByteArray bmpClaim()
{
    return "BM" + le(154, 4) + le(0, 4) + le(54, 4) + dibHeader(16384, 16384, 24, 0) + QByteArray(100, '\0');
}

QByteArray pngChunk(const char *type, const QByteArray &body)
{
    const QByteArray typed = type + body;
    return be(quint32(body.size()), 4) + typed +
           be(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), 4);
}

// RGB, 16384 x 16384, its image data three real rows of black.
QByteArray pngClaim()
{
    const QByteArray rows(3 * (1 + 16384 * 3), '\0');
    std::vector<Bytef> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef *>(rows.constData()), uLong(rows.size()), 9);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) +
           pngChunk("IHDR", be(16384, 4) + be(16384, 4) + QByteArray("\x08\x02\x00\x00\x00", 5)) +
           pngChunk("IDAT", QByteArray(reinterpret_cast<const char *>(packed.data()), qsizetype(packedSize))) +
           pngChunk("IEND", QByteArray());
}

// Three planes of 16384 x 16384 in 32 runs.
QByteArray pcxClaim()
{
    QByteArray pcx = QByteArray("\x0A\x05\x01\x08", 4) + le(0, 4) + le(16383, 2) + le(16383, 2) + le(72, 2) + le(72, 2);
    pcx += QByteArray(48 + 1, '\0');
    pcx += char(3) + le(16384, 2) + le(1, 2);
    pcx += QByteArray(128 - pcx.size(), '\0');
    for (int i = 0; i < 32; ++i)
        pcx += QByteArray("\xFF\x00", 2);
    return pcx;
}

// RGB, 16384 x 16384, raw, in 100 bytes of image data.
QByteArray psdClaim()
{
    return "8BPS" + be(1, 2) + QByteArray(6, '\0') + be(3, 2) + be(16384, 4) + be(16384, 4) + be(8, 2) + be(3, 2) +
           be(0, 4) + be(0, 4) + be(0, 4) + be(0, 2) + QByteArray(100, '\0');
}

QByteArray tgaHeader(int type)
{
    return QByteArray(2, '\0') + char(type) + QByteArray(9, '\0') + le(16384, 2) + le(16384, 2) + char(24) + char(0x20);
}

// 24 bits, 16384 x 16384: raw pixels, or runs of 128 of them.
QByteArray tgaClaim(bool rle)
{
    QByteArray pixels;
    for (int i = 0; i < 25; ++i)
        pixels += rle ? QByteArray("\xFF\x10\x20\x30", 4) : QByteArray(4, '\x40');
    return tgaHeader(rle ? 10 : 2) + pixels;
}

// One entry of 32 bits, 16384 x 16384 (the DIB's height counts the mask).
QByteArray icoClaim()
{
    const QByteArray entry = dibHeader(16384, 2 * 16384, 32, 0) + QByteArray(100, '\0');
    return le(0, 2) + le(1, 2) + le(1, 2) + QByteArray("\0\0\0\0", 4) + le(1, 2) + le(32, 2) +
           le(quint32(entry.size()), 4) + le(22, 4) + entry;
}

QByteArray pnmClaim()
{
    return "P6 16384 16384 255\n" + QByteArray(100, '\x7F');
}

// A lossy WebP of 16 x 16 whose frame header now says 16383 x 16383.
QByteArray webpClaim()
{
    const std::vector<uint8_t> rgb(16 * 16 * 3, 128);
    uint8_t *out = nullptr;
    const std::size_t size = WebPEncodeRGB(rgb.data(), 16, 16, 16 * 3, 75, &out);
    QByteArray webp(reinterpret_cast<const char *>(out), qsizetype(size));
    WebPFree(out);
    for (int at : {26, 28}) // width and height, 14 bits each
        webp.replace(at, 2, le(0x3FFF, 2));
    return webp;
}

BatchProcessResult convert(const QString &out, const QStringList &sources)
{
    return ConvertToPng(out, sources, 64);
}

class HugeClaim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        good_ = dir_.filePath(QStringLiteral("good.png"));
        ASSERT_TRUE(SaveTestPicture(good_, QSize(32, 24)).ok());
    }

    // The claim refused with the message of an unreadable file, the good picture converted, and
    // the memory of the run within the bound.
    void expectRefused(const BatchProcessResult &run, const QString &out, const QStringList &claims)
    {
        ExpectRefusedAndJobGoesOn(run, claims, out, {QStringLiteral("good.png")});
        EXPECT_LT(run.peakResidentKb, kPeakResidentKb);
    }

    QTemporaryDir dir_;
    QString good_;
};

TEST_F(HugeClaim, TinyFilesOfHugePicturesAreRefusedBeforeTheirPicture)
{
    const struct {
        const char *name;
        QByteArray data;
    } claims[] = {
        {"claim.bmp", bmpClaim()},       {"claim.png", pngClaim()},       {"claim.pcx", pcxClaim()},
        {"claim.psd", psdClaim()},       {"raw.tga", tgaClaim(false)},    {"rle.tga", tgaClaim(true)},
        {"claim.ico", icoClaim()},       {"claim.ppm", pnmClaim()},       {"lossy.webp", webpClaim()},
    };
    for (const auto &c : claims) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.data.size(), 400);
        const QString path = dir_.filePath(QLatin1String(c.name));
        WriteTestFile(path, c.data);
        const QString out = dir_.filePath(QStringLiteral("out-") + QLatin1String(c.name));
        expectRefused(convert(out, {path, good_}), out, {path});
    }
}

// Several at once, as a folder source brings them: reading ahead must not add their claims up.
TEST_F(HugeClaim, AFolderOfThemIsRefusedFileByFile)
{
    const QString folder = dir_.filePath(QStringLiteral("claims"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList claims;
    for (int i = 1; i <= 4; ++i) {
        claims << folder + QStringLiteral("/claim-%1.bmp").arg(i);
        WriteTestFile(claims.last(), bmpClaim());
    }
    const QString out = dir_.filePath(QStringLiteral("out"));
    expectRefused(convert(out, {folder, good_}), out, claims);
}

// The bound measured against: converting one small picture, with nothing refused.
TEST_F(HugeClaim, ConvertingOneSmallPictureStaysWithinTheBound)
{
    const QString out = dir_.filePath(QStringLiteral("out"));
    const BatchProcessResult run = convert(out, {good_});
    ASSERT_TRUE(run.finished);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_GT(run.peakResidentKb, 0);
    EXPECT_LT(run.peakResidentKb, kPeakResidentKb);
    RecordProperty("peakResidentKb", std::to_string(run.peakResidentKb));
}

} // namespace
