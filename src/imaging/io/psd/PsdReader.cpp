/*
 * Decodes the merged composite image of a PSD or PSB file. The header is checked, and then the
 * colour mode data, image resources and layer sections are stepped over, with a pointer to each
 * kept. The resources give resolution and metadata, and the layer section tells whether the
 * composite carries transparency. PsdChannelRows then supplies each row of the needed channels,
 * which SamplesToEight reduces to 8 bits. The rows are either copied straight into the QImage or
 * combined by composeRow.
 */
#include "imaging/io/psd/PsdReader.h"

#include "imaging/io/ByteReader.h"
#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"
#include "imaging/io/psd/PsdChannelRows.h"
#include "imaging/io/psd/PsdFormat.h"
#include "imaging/io/psd/PsdResources.h"
#include "imaging/io/psd/PsdSamples.h"

#include <QRgb>

#include <cstring>
#include <vector>

namespace {

// PackBits turns two bytes into at most 128.
constexpr qint64 kPackBitsExpansion = 64;

struct PsdHeader {
    // 1 for PSD, 2 for PSB.
    int version = 1;
    int channels = 0;
    qint64 height = 0;
    qint64 width = 0;
    int depth = 0;
    PsdColorMode mode = PsdColorMode::Rgb;
};

// How many channels make up the colour of a mode; the first channel after them is the
// transparency when the document has one.
int colourChannels(PsdColorMode mode)
{
    switch (mode) {
    case PsdColorMode::Rgb:
    case PsdColorMode::Lab: return 3;
    case PsdColorMode::Cmyk: return 4;
    default: return 1; // multichannel and duotone documents are read as grey from their first channel
    }
}

bool knownMode(quint16 mode)
{
    // Accepts exactly the values of PsdColorMode; 5 and 6 are rejected.
    return mode <= 4 || (mode >= 7 && mode <= 9);
}

IOResult readHeader(ByteReader &r, PsdHeader &h)
{
    // The 26-byte header: signature, version, 6 reserved bytes, then channels, height, width,
    // depth and mode. A short read is checked once, after all of the fields.
    char signature[4] = {};
    r.bytes(signature, 4);
    h.version = r.u16be();
    r.skip(6);
    h.channels = r.u16be();
    h.height = r.u32be();
    h.width = r.u32be();
    h.depth = r.u16be();
    const quint16 mode = r.u16be();
    if (r.failed() || std::memcmp(signature, "8BPS", 4) != 0 || (h.version != 1 && h.version != 2))
        return IOResult::cannotOpen(QStringLiteral("Not a PSD file"));
    const qint64 maxSide = h.version == 1 ? kPsdMaxSide : kPsbMaxSide;
    if (h.width < 1 || h.height < 1 || h.width > maxSide || h.height > maxSide)
        return IOResult::failed(QStringLiteral("Invalid PSD image size %1 x %2").arg(h.width).arg(h.height));
    if (h.channels < 1 || h.channels > kPsdMaxChannels)
        return IOResult::failed(QStringLiteral("Invalid PSD channel count %1").arg(h.channels));
    if (!knownMode(mode))
        return IOResult::failed(QStringLiteral("Unsupported PSD colour mode %1").arg(mode));
    h.mode = PsdColorMode(mode);
    const bool bitmap = h.mode == PsdColorMode::Bitmap;
    // Depth 1 is allowed only for Bitmap mode, and Bitmap mode only at depth 1. For example,
    // Grayscale at depth 1 and Bitmap at depth 8 are both rejected.
    if (bitmap != (h.depth == 1) || (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32))
        return IOResult::failed(QStringLiteral("Unsupported PSD depth %1").arg(h.depth));
    // For example, an RGB document with 2 channels is rejected.
    if (h.channels < colourChannels(h.mode))
        return IOResult::failed(QStringLiteral("Too few channels for the PSD colour mode"));
    return CheckPixelBudget(h.width, h.height);
}

// A section that starts with its length; false when the length runs past the file.
bool readSection(ByteReader &r, int lengthSize, const quint8 *&start, qint64 &length)
{
    // An 8-byte length is read as two big-endian 32-bit halves.
    length = lengthSize == 8 ? (qint64(r.u32be()) << 32) | r.u32be() : qint64(r.u32be());
    if (r.failed() || length < 0 || length > r.remaining())
        return false;
    // The start is taken before skip() moves past the section.
    start = r.peek(length);
    return r.skip(length);
}

// A negative layer count says the first extra channel of the merged image is its transparency.
bool mergedHasTransparency(const quint8 *section, qint64 length, int lengthSize)
{
    ByteReader r(section, length);
    // The layer section opens with the length of the layer information and then a signed 16-bit
    // layer count. A length under 2 cannot hold that count.
    const qint64 layerInfo = lengthSize == 8 ? (qint64(r.u32be()) << 32) | r.u32be() : qint64(r.u32be());
    if (r.failed() || layerInfo < 2)
        return false;
    return qint16(r.u16be()) < 0 && !r.failed();
}

QImage::Format outputFormat(PsdColorMode mode, bool alpha)
{
    if (alpha)
        return QImage::Format_ARGB32;
    switch (mode) {
    case PsdColorMode::Bitmap: return QImage::Format_Mono;
    case PsdColorMode::Indexed: return QImage::Format_Indexed8;
    case PsdColorMode::Grayscale:
    case PsdColorMode::Duotone:
    case PsdColorMode::Multichannel: return QImage::Format_Grayscale8;
    default: return QImage::Format_RGB32;
    }
}

QList<QRgb> indexedPalette(const quint8 *colourData, qint64 length, int transparentIndex)
{
    // Colour mode data holds 256 reds, then 256 greens, then 256 blues. The transparent index
    // keeps its colour, with alpha set to 0.
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    if (length >= 768)
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(colourData[i], colourData[256 + i], colourData[512 + i]);
    if (transparentIndex >= 0 && transparentIndex < 256)
        palette[transparentIndex] = qRgba(qRed(palette[transparentIndex]), qGreen(palette[transparentIndex]),
                                          qBlue(palette[transparentIndex]), 0);
    return palette;
}

// Composes one output row from the channel rows already reduced to 8 bits.
void composeRow(PsdColorMode mode, const std::vector<std::vector<quint8>> &c, bool alpha, qint64 width, QRgb *out)
{
    // The transparency is always the last wanted channel, because ReadPsd lists the colour
    // channels first.
    const std::size_t alphaIndex = c.size() - 1;
    for (qint64 x = 0; x < width; ++x) {
        const std::size_t i = std::size_t(x);
        int r, g, b;
        switch (mode) {
        case PsdColorMode::Rgb:
            r = c[0][i], g = c[1][i], b = c[2][i];
            break;
        case PsdColorMode::Cmyk: { // stored inverted: 255 is no ink
            const int k = c[3][i];
            // Each inverted value is scaled by the inverted K, so c = 200 with k = 128 gives 200 *
            // 128 / 255 = 100.
            r = c[0][i] * k / 255, g = c[1][i] * k / 255, b = c[2][i] * k / 255;
            break;
        }
        case PsdColorMode::Lab: {
            quint8 lr, lg, lb;
            LabToRgb(c[0][i], c[1][i], c[2][i], lr, lg, lb);
            r = lr, g = lg, b = lb;
            break;
        }
        default:
            r = g = b = c[0][i];
            break;
        }
        if (alpha) {
            const quint8 a = c[alphaIndex][i];
            // ARGB32 stores straight alpha, so each colour value passes through UnmatteFromWhite
            // with its alpha.
            out[x] = qRgba(UnmatteFromWhite(quint8(r), a), UnmatteFromWhite(quint8(g), a),
                           UnmatteFromWhite(quint8(b), a), a);
        } else {
            out[x] = qRgb(r, g, b);
        }
    }
}

} // namespace

IOResult ReadPsd(const QByteArray &data, WorkImage &image, IOContext &context)
{
    ByteReader r(data);
    PsdHeader h;
    IOResult result = readHeader(r, h);
    if (!result.ok())
        return result;
    // Only the layer section's length widens to 8 bytes in PSB; the colour and resource sections
    // keep 4-byte lengths.
    const int lengthSize = h.version == 2 ? 8 : 4;
    const quint8 *colourData = nullptr, *resources = nullptr, *layers = nullptr;
    qint64 colourLength = 0, resourcesLength = 0, layersLength = 0;
    if (!readSection(r, 4, colourData, colourLength) || !readSection(r, 4, resources, resourcesLength) ||
        !readSection(r, lengthSize, layers, layersLength))
        return IOResult::failed(QStringLiteral("A PSD section runs past the end of the file"));
    const quint16 compression = r.u16be();
    if (r.failed())
        return IOResult::failed(QStringLiteral("The PSD file has no image data"));
    if (compression > quint16(PsdCompression::Rle))
        return IOResult::failed(QStringLiteral("Unsupported PSD image compression %1").arg(compression));
    // indexedPalette depends on this check for a full 768-byte palette.
    if (h.mode == PsdColorMode::Indexed && colourLength < 768)
        return IOResult::failed(QStringLiteral("The PSD palette is missing"));

    const PsdResources info = ParsePsdResources(resources, resourcesLength);
    const int colours = colourChannels(h.mode);
    const bool canHoldAlpha = h.mode != PsdColorMode::Bitmap && h.mode != PsdColorMode::Indexed &&
                              h.mode != PsdColorMode::Multichannel;
    // Transparency needs both a channel beyond the colour channels and a negative layer count.
    const bool alpha = canHoldAlpha && h.channels > colours && mergedHasTransparency(layers, layersLength, lengthSize);
    std::vector<int> wanted;
    for (int c = 0; c < colours + (alpha ? 1 : 0); ++c)
        wanted.push_back(c);

    // Every channel of the document is stored, whichever of them the picture uses.
    const qint64 rowBytes = (h.width * h.depth + 7) / 8;
    // rowBytes rounds bits up to bytes: width 10 gives 2 bytes at depth 1, 20 at depth 16 and 40
    // at depth 32.
    if (const IOResult bound = CheckDataCanHold(h.width, h.height, h.channels * h.height * rowBytes, r.remaining(),
                                                compression == quint16(PsdCompression::Rle) ? kPackBitsExpansion
                                                                                            : kUncompressedExpansion);
        !bound.ok())
        return bound;
    // The section is everything after the compression field. Byte counts are 2 bytes wide in PSD
    // and 4 in PSB.
    PsdChannelRows rows(r.peek(r.remaining()), r.remaining(), PsdCompression(compression), h.channels, h.height,
                        rowBytes, h.version == 2 ? 4 : 2, wanted);
    if (!rows.valid())
        return IOResult::failed(QStringLiteral("The PSD row table runs past the end of the file"));

    const QImage::Format format = outputFormat(h.mode, alpha);
    QImage bitmap(int(h.width), int(h.height), format);
    if (bitmap.isNull())
        return IOResult::failed(QStringLiteral("Out of memory for a %1 x %2 image").arg(h.width).arg(h.height));
    if (format == QImage::Format_Mono)
        bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // PSD bitmaps store ink as 1
    else if (format == QImage::Format_Indexed8)
        bitmap.setColorTable(indexedPalette(colourData, colourLength, info.TransparentIndex));

    std::vector<std::vector<quint8>> eight(wanted.size(), std::vector<quint8>(std::size_t(h.width)));
    for (qint64 y = 0; y < h.height; ++y) {
        // Reports the rows already done before each row. The call after the loop reports
        // completion.
        if (!context.progress(y, h.height))
            return IOResult::aborted();
        uchar *line = bitmap.scanLine(int(y));
        if (format == QImage::Format_Mono) {
            // Bitmap rows are copied as packed bits, using the first channel only.
            std::memcpy(line, rows.row(0, y), std::size_t(rowBytes));
            continue;
        }
        for (std::size_t c = 0; c < wanted.size(); ++c)
            SamplesToEight(rows.row(int(c), y), h.depth, h.width, eight[c].data());
        // Indexed and grey images use only the first channel.
        if (format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8)
            std::memcpy(line, eight[0].data(), std::size_t(h.width));
        else
            composeRow(h.mode, eight, alpha, h.width, reinterpret_cast<QRgb *>(line));
    }
    if (!context.progress(h.height, h.height))
        return IOResult::aborted();

    image.Bitmap = std::move(bitmap);
    IOParams &p = image.Params;
    p.OriginalWidth = int(h.width);
    p.OriginalHeight = int(h.height);
    p.BitsPerSample = h.depth;
    // Counts every channel of the document, including those that are not decoded.
    p.SamplesPerPixel = h.channels;
    p.ImageCount = 1;
    p.DpiX = info.DpiX;
    p.DpiY = info.DpiY;
    p.Exif = info.Exif;
    p.Iptc = info.Iptc;
    p.Xmp = info.Xmp;
    // Rows past the end of the data come back zero-filled, so the image is still returned, as
    // salvaged.
    return rows.truncated() ? IOResult::salvaged(QStringLiteral("The PSD pixel data is truncated")) : IOResult::success();
}
