/*
 * Exercises PnmCodec's reader on in-memory bytes. One hand-made file of each kind from P1 to P7 is
 * checked twice: against the pixels it spells out and against ImageMagick's decode. Damaged files
 * are checked against the status or warning they must give. Oversized headers are checked against
 * the bound from DataBound.h, which weighs a claimed picture against the bytes present. Every read
 * goes through readPnm, with default ReadOptions and a fresh IOContext.
 */
#include "imaging/io/Codecs.h"
#include "imaging/io/DataBound.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

IOResult readPnm(const QByteArray &data, WorkImage &image)
{
    IOContext context;
    return PnmCodec().read(data, ReadOptions{}, image, context);
}

// The first row is enough to tell scaling, bit order and channel order apart. bitsPerSample is the
// depth recorded from the file, which can differ from the bitmap's: the 16-bit P5 still gives
// Grayscale8.
struct ReadCase {
    const char *name;
    QByteArray data;
    QImage::Format format;
    QList<QRgb> pixels; // the first row, left to right
    int bitsPerSample;
};

// Small hand-made files of every kind, checked against the values they spell out and against
// ImageMagick's decode of the same bytes.
TEST(PnmRead, EveryKindMatchesItsValuesAndImageMagick)
{
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Data holding NUL bytes is built with an explicit length, since the char-pointer form would
    // stop at the first NUL. Expected values are scaled from maxval to 255: in P2, 8 of 15 gives 8
    // * 255 / 15 = 136, and in the 16-bit P5, 0x8000 of 65535 gives 128.
    const ReadCase cases[] = {
        {"P1 with comments and touching digits", "P1\n# a comment\n3 2\n101\n0 1 0\n", QImage::Format_Mono,
         {black, white, black}, 1},
        {"P2 maxval 15", "P2 3 1 15\n0 15 8\n", QImage::Format_Grayscale8, {black, white, qRgb(136, 136, 136)}, 8},
        {"P3", "P3\n2 1\n255\n255 0 0  0 0 255\n", QImage::Format_RGB32, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, 8},
        {"P4 with padding bits", QByteArray("P4\n3 1\n\xA0", 8), QImage::Format_Mono, {black, white, black}, 1},
        {"P5 16-bit", QByteArray("P5 2 1 65535\n\xFF\xFF\x80\x00", 17), QImage::Format_Grayscale8,
         {white, qRgb(128, 128, 128)}, 16},
        {"P6", QByteArray("P6 2 1 255\n\x01\x02\x03\xFA\xFB\xFC", 17), QImage::Format_RGB32,
         {qRgb(1, 2, 3), qRgb(250, 251, 252)}, 8},
        {"P7 RGB_ALPHA",
         QByteArray("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n\x10\x20\x30\x40\xFF\x00\x00\xFF", 73),
         QImage::Format_ARGB32, {qRgba(16, 32, 48, 64), qRgb(255, 0, 0)}, 8},
        {"P7 GRAYSCALE_ALPHA",
         QByteArray("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n\x80\x40", 73),
         QImage::Format_ARGB32, {qRgba(128, 128, 128, 64)}, 8},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        const IOResult result = readPnm(c.data, image);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.warning.isEmpty());
        EXPECT_EQ(image.Bitmap.format(), c.format);
        EXPECT_EQ(image.Params.BitsPerSample, c.bitsPerSample);
        for (int x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(image.Bitmap.pixel(x, 0), c.pixels[x]) << "x " << x;
        const IndependentImage magick = ReadWithImageMagick(c.data);
        ASSERT_TRUE(magick.ok) << magick.error.toStdString();
        // Without alpha in our image, the reference is made opaque RGB32, so an alpha byte
        // ImageMagick fills its own way cannot count as a difference.
        const QImage expected = image.Bitmap.hasAlphaChannel() ? magick.pixels
                                                               : magick.pixels.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(MaxChannelDifference(image.Bitmap, expected), 0);
    }
}

TEST(PnmRead, DamagedFiles)
{
    WorkImage image;
    // The header claims 2 x 2 RGB, 12 bytes, but only 7 follow the 11-byte header. The first pixel
    // and the second (4, 5, 6) are whole, so the read succeeds with a warning and keeps them.
    const IOResult cut = readPnm(QByteArray("P6 2 2 255\n\x01\x02\x03\x04\x05\x06\x07", 18), image);
    ASSERT_TRUE(cut.ok());
    EXPECT_FALSE(cut.warning.isEmpty());
    EXPECT_EQ(image.Bitmap.pixel(1, 0), qRgb(4, 5, 6));

    // Only 1 to 65535 is a usable maxval, so 0 and 70000 both fail. The huge claim and the unknown
    // magic are refused as CannotOpen rather than Failed.
    const struct {
        const char *name;
        QByteArray data;
        IOStatus status;
    } cases[] = {
        {"no pixels", "P5 4 4 255\n", IOStatus::Failed},
        {"maxval 0", "P2 1 1 0\n0\n", IOStatus::Failed},
        {"maxval too large", "P2 1 1 70000\n0\n", IOStatus::Failed},
        {"no size", "P3\n", IOStatus::Failed},
        {"huge", "P5 100000 100000 255\n\x01", IOStatus::CannotOpen},
        {"PAM without end", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n", IOStatus::Failed},
        {"not PNM", "PX 1 1\n", IOStatus::CannotOpen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readPnm(c.data, image).status, c.status);
    }
}

// A header may claim no more picture than its raster can hold, a sixteenth of its rows being
// enough to salvage: binary rows at their depth, text at its densest (a digit and a separator a
// sample, or one digit a pixel in a text bitmap).
TEST(PnmRead, RefusesClaimsItsDataCannotHold)
{
    // 2048 x 4096 samples: over the size always allowed, so the bound decides.
    const qint64 samples = 2048LL * 4096;
    // Each least size is the decoded excess over what is always allowed, divided by the
    // uncompressed expansion. It counts one byte per binary sample, two per text sample (a digit
    // and a separator) and one per touching P1 digit.
    const qint64 leastBinary = (samples - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    const qint64 leastText = (2 * samples - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    const qint64 leastBits = (samples - kAlwaysAllowedDecodedBytes) / kUncompressedExpansion;
    // Appends unit until bytes is reached, then trims to exactly that many, so a two-byte unit may
    // end halfway.
    auto repeated = [](const char *unit, qint64 bytes) {
        QByteArray out;
        while (out.size() < bytes)
            out += unit;
        return out.left(bytes);
    };
    const QByteArray p5("P5 2048 4096 255\n"), p2("P2 2048 4096 255\n"), p1("P1 2048 4096\n");
    // Each bound is probed 2048 or 4096 bytes to either side, clear of rounding in the division.
    // The 16384 x 16384 claims backed by 100 bytes fall far below any bound.
    const struct {
        const char *name;
        QByteArray data;
        IOStatus status;
    } cases[] = {
        {"P6 16384 x 16384 in 100 bytes", "P6 16384 16384 255\n" + QByteArray(100, '\x7F'), IOStatus::CannotOpen},
        {"P3 16384 x 16384 in 100 bytes", "P3 16384 16384 255\n" + repeated("1 ", 100), IOStatus::CannotOpen},
        {"binary cut just above a sixteenth", p5 + QByteArray(leastBinary + 2048, '\x7F'), IOStatus::Ok},
        {"binary cut just below a sixteenth", p5 + QByteArray(leastBinary - 2048, '\x7F'), IOStatus::CannotOpen},
        {"dense text cut just above a sixteenth", p2 + repeated("9 ", leastText + 4096), IOStatus::Ok},
        {"dense text cut just below a sixteenth", p2 + repeated("9 ", leastText - 4096), IOStatus::CannotOpen},
        {"touching bits cut just above a sixteenth", p1 + repeated("1", leastBits + 2048), IOStatus::Ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image;
        const IOResult result = readPnm(c.data, image);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
        // A read that passes the bound is still short of data, so it must warn yet keep the full
        // claimed size.
        if (result.ok()) {
            EXPECT_FALSE(result.warning.isEmpty());
            EXPECT_EQ(image.Bitmap.size(), QSize(2048, 4096));
        }
    }
}

} // namespace
