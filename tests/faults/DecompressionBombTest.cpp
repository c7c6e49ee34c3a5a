// Files whose headers claim pictures of billions of pixels in a few bytes: each is refused before
// any large allocation, with the message of an unreadable file, and the job goes on. The program
// runs with every allocation above 64 MB turned into a crash, so a reader that trusts the header
// fails the test.
#include "RefusedSources.h"

#include "imaging/io/ImageIO.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

namespace {

void appendBE32(QByteArray &data, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    data.append(reinterpret_cast<const char *>(&big), 4);
}

void appendLE(QByteArray &data, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.append(char((value >> (8 * i)) & 0xff));
}

void appendBE16(QByteArray &data, quint16 value)
{
    data.append(char(value >> 8)).append(char(value & 0xff));
}

void appendPngChunk(QByteArray &png, const char *type, const QByteArray &body)
{
    appendBE32(png, quint32(body.size()));
    const QByteArray typed = QByteArray(type) + body;
    png += typed;
    appendBE32(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

QByteArray pngBomb()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBE32(header, 100000);
    appendBE32(header, 100000);
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", QByteArray::fromHex("789c030000000001"));
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray gifBomb()
{
    QByteArray gif("GIF89a");
    appendLE(gif, 65535, 2);
    appendLE(gif, 65535, 2);
    gif.append("\x00\x00\x00", 3);
    gif.append(',');
    appendLE(gif, 0, 4);
    appendLE(gif, 65535, 2);
    appendLE(gif, 65535, 2);
    gif.append("\x80\x00\x00\x00\xff\xff\xff", 7); // a local table of two colours
    gif.append("\x02\x02\x4c\x01\x00;", 6);         // clear code, end code
    return gif;
}

QByteArray tiffBomb()
{
    QByteArray tiff("II*\0", 4);
    appendLE(tiff, 8, 4);
    const quint32 entries[][3] = {
        {256, 4, 100000}, {257, 4, 100000}, {258, 3, 8}, {259, 3, 1},      {262, 3, 1},
        {273, 4, 0},      {277, 3, 1},      {278, 4, 100000}, {279, 4, 16},
    };
    const int count = int(std::size(entries));
    const quint32 dataOffset = 8 + 2 + quint32(count) * 12 + 4;
    appendLE(tiff, quint32(count), 2);
    for (const auto &entry : entries) {
        appendLE(tiff, entry[0], 2);
        appendLE(tiff, entry[1], 2);
        appendLE(tiff, 1, 4);
        appendLE(tiff, entry[0] == 273 ? dataOffset : entry[2], 4);
    }
    appendLE(tiff, 0, 4);
    tiff.append(QByteArray(16, '\0'));
    return tiff;
}

QByteArray jpegBomb()
{
    QByteArray jpeg("\xff\xd8\xff\xc0", 4);
    appendBE16(jpeg, 17);
    jpeg.append('\x08');
    appendBE16(jpeg, 65535);
    appendBE16(jpeg, 65535);
    jpeg.append("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
    jpeg.append("\xff\xda\x00\x0c\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00", 14);
    jpeg.append(QByteArray(32, '\0'));
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray bmpBomb()
{
    QByteArray bmp("BM");
    appendLE(bmp, 70, 4);
    appendLE(bmp, 0, 4);
    appendLE(bmp, 54, 4);
    appendLE(bmp, 40, 4);
    appendLE(bmp, 100000, 4);
    appendLE(bmp, 100000, 4);
    appendLE(bmp, 1, 2);
    appendLE(bmp, 24, 2);
    bmp.append(QByteArray(24, '\0')); // compression, sizes, resolution, palette counts
    bmp.append(QByteArray(16, '\0'));
    return bmp;
}

TEST(DecompressionBomb, HugeHeadersAreRefusedBeforeAnyLargeAllocation)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray data;
    } bombs[] = {
        {"bomb.png", pngBomb()}, {"bomb.gif", gifBomb()}, {"bomb.tif", tiffBomb()},
        {"bomb.jpg", jpegBomb()}, {"bomb.bmp", bmpBomb()},
    };
    WorkImage good;
    good.Bitmap = TestPattern(32, 24, QImage::Format_RGB32);
    IOContext context;
    const QString goodPath = dir.path() + QStringLiteral("/good.png");
    ASSERT_TRUE(SaveImageFile(goodPath, good, context).ok());

    for (const auto &bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const QString path = dir.path() + u'/' + QLatin1String(bomb.name);
        WriteTestFile(path, bomb.data);
        const QString out = dir.path() + QStringLiteral("/out-") + QLatin1String(bomb.name);
        // JPEG's own limit of 65500 pixels a side makes its claim a damaged header instead.
        ExpectRefusedAndJobGoesOn(ConvertToPng(out, {path, goodPath}, 64), {path}, out, {QStringLiteral("good.png")},
                                  QString());
    }
}

} // namespace
