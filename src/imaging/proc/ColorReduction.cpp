/*
 * Reduces pictures to fewer colours, gives them 32-bit opaque pixels, and removes or adds alpha.
 * Every reduction first brings the picture to opaque RGB32. Two colours are ordered-dithered to
 * black and white. A picture with few enough distinct colours is indexed with exactly those
 * colours. Otherwise a 5-bit-per-channel histogram feeds a median-cut palette, each histogram cell
 * is mapped once to its nearest palette entry, and pixels shifted by a Bayer offset are looked up
 * through that map. RemoveAlpha either blends with a background or forces alpha to 255; palette
 * pictures change only their colour table.
 */
#include "imaging/proc/ColorReduction.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// 8 x 8 Bayer matrix: thresholds 0..63 spread evenly, so an area of one grey keeps its mean
// brightness after dithering.
constexpr std::array<std::array<quint8, 8>, 8> kBayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Every pixel of an image as opaque 0xffRRGGBB, row by row, whatever its format.
QImage asOpaqueRgb32(const QImage &image)
{
    // RGB32 is already the layout the callers read, so no copy is made.
    if (image.format() == QImage::Format_RGB32)
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    if (image.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < image.height(); ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                dst[x] = src[x] | 0xff000000u;
        }
        return out;
    }
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        // For palette formats only the colour table is made opaque; Qt then expands the indices to
        // RGB32.
        QList<QRgb> table = image.colorTable();
        for (QRgb &c : table)
            c |= 0xff000000u;
        QImage opaque = image;
        opaque.setColorTable(table);
        return opaque.convertToFormat(QImage::Format_RGB32);
    }
    // Other formats (greyscale, deeper ones) carry no alpha worth keeping.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Mixes by c's alpha, rounding to nearest. Alpha 128 over black takes 255 to (32640 + 127) / 255 =
// 128.
QRgb blend(QRgb c, QRgb background)
{
    const int a = qAlpha(c);
    auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c), qRed(background)), mix(qGreen(c), qGreen(background)), mix(qBlue(c), qBlue(background)));
}

// Palettes come from a histogram of 5 bits per channel: fine enough for 256 colours, small
// enough (32768 cells) to build and search quickly.
constexpr int kBits = 5;
constexpr int kCells = 1 << (3 * kBits);

// Keeps the top 5 bits of each channel: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4. The
// colour (255, 128, 0) lands in cell 31 · 1024 + 16 · 32 = 32256.
int cellOf(int r, int g, int b)
{
    return ((r >> 3) << (2 * kBits)) | ((g >> 3) << kBits) | (b >> 3);
}

// Pixel count and channel sums, which give the cell's mean colour. The sums are 64-bit because 255
// times the count passes 2^32 beyond about 16.8 million pixels.
struct Cell {
    quint32 count = 0;
    quint64 r = 0, g = 0, b = 0;
};

struct Box {
    std::vector<int> cells; // indexes of non-empty histogram cells
    quint64 count = 0;
};

// Reverses cellOf: channel 0 is red, 1 is green and 2 is blue.
int channelOfCell(int cell, int channel)
{
    return (cell >> (kBits * (2 - channel))) & ((1 << kBits) - 1);
}

// Median cut: split the box with the most pixels along its longest side at the pixel median
// until there are enough boxes; each box's mean colour becomes a palette entry.
QList<QRgb> medianCutPalette(const std::vector<Cell> &histogram, int colors)
{
    // Only occupied cells join the first box, so an empty image leaves it with no cells and a
    // count of 0.
    Box all;
    for (int i = 0; i < kCells; ++i)
        if (histogram[i].count) {
            all.cells.push_back(i);
            all.count += histogram[i].count;
        }
    std::vector<Box> boxes;
    boxes.push_back(std::move(all));
    while (int(boxes.size()) < colors) {
        int best = -1;
        int bestChannel = 0;
        quint64 bestScore = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            // A single cell cannot be split.
            if (boxes[i].cells.size() < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 1 << kBits, hi = -1;
                for (int cell : boxes[i].cells) {
                    lo = std::min(lo, channelOfCell(cell, ch));
                    hi = std::max(hi, channelOfCell(cell, ch));
                }
                // Pixels times the box's extent in cells, so large and spread-out boxes split
                // first. A box of 1000 pixels whose red spans cells 4 to 20 scores 16000.
                const quint64 score = boxes[i].count * quint64(hi - lo);
                if (hi > lo && score > bestScore) {
                    bestScore = score;
                    best = i;
                    bestChannel = ch;
                }
            }
        }
        // No box spans more than one value on any channel, so the palette ends up smaller than
        // requested.
        if (best < 0)
            break;
        Box &box = boxes[best];
        std::sort(box.cells.begin(), box.cells.end(),
                  [bestChannel](int a, int b) { return channelOfCell(a, bestChannel) < channelOfCell(b, bestChannel); });
        quint64 running = 0;
        std::size_t split = 1;
        // Stops at the first prefix with at least half the pixels. Because split stays between 1
        // and size - 1, both halves keep cells. Counts 10, 1, 1, 30 split as {10, 1, 1} and {30}.
        for (std::size_t i = 0; i + 1 < box.cells.size(); ++i) {
            running += histogram[box.cells[i]].count;
            split = i + 1;
            if (running * 2 >= box.count)
                break;
        }
        Box upper;
        upper.cells.assign(box.cells.begin() + std::ptrdiff_t(split), box.cells.end());
        box.cells.resize(split);
        for (int cell : upper.cells)
            upper.count += histogram[cell].count;
        // box refers into boxes, so its count is settled before push_back can move the vector.
        box.count -= upper.count;
        boxes.push_back(std::move(upper));
    }
    QList<QRgb> palette;
    for (const Box &box : boxes) {
        quint64 r = 0, g = 0, b = 0;
        for (int cell : box.cells) {
            r += histogram[cell].r;
            g += histogram[cell].g;
            b += histogram[cell].b;
        }
        // Skipping a count of 0 means an empty image gives an empty palette.
        if (box.count)
            palette.append(qRgb(int(r / box.count), int(g / box.count), int(b / box.count)));
    }
    return palette;
}

// The nearest palette entry for the centre of every histogram cell.
std::vector<quint8> inverseColorMap(const QList<QRgb> &palette)
{
    std::vector<quint8> map(kCells);
    for (int cell = 0; cell < kCells; ++cell) {
        // The cell centre: cell value 31 maps to 248 + 4 = 252.
        const int r = (channelOfCell(cell, 0) << 3) + 4;
        const int g = (channelOfCell(cell, 1) << 3) + 4;
        const int b = (channelOfCell(cell, 2) << 3) + 4;
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
            const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
            // Weights 3, 4 and 2 count a green difference most. The strict < keeps the lowest
            // index on ties, and an empty palette leaves every cell at 0.
            const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        map[cell] = quint8(best);
    }
    return map;
}

// The image's own colours when there are at most `colors` of them; empty otherwise.
QList<QRgb> exactColors(const QImage &rgb, int colors)
{
    // Gives up as soon as a distinct colour beyond `colors` appears. With 16 allowed, the 17th
    // colour returns an empty list, and so does an empty image.
    QHash<QRgb, int> seen;
    QList<QRgb> palette;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (seen.contains(row[x]))
                continue;
            if (palette.size() == colors)
                return {};
            seen.insert(row[x], int(palette.size()));
            palette.append(row[x]);
        }
    }
    return palette;
}

QImage toIndexedExactly(const QImage &rgb, const QList<QRgb> &palette)
{
    QHash<QRgb, int> index;
    for (int i = 0; i < palette.size(); ++i)
        index.insert(palette[i], i);
    // Every pixel's colour is in the palette, because the palette came from these same pixels.
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            dst[x] = uchar(index.value(src[x]));
    }
    return out;
}

QImage ditherToBlackAndWhite(const QImage &rgb)
{
    // Table entry 0 is black and 1 is white. fill(0) starts every pixel black, and white bits are
    // then set most significant first.
    QImage out(rgb.size(), QImage::Format_Mono);
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    out.fill(0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // Luma in 1/256 steps; white when it exceeds the cell's threshold of (t + 0.5) / 64.
            const int luma = 77 * qRed(src[x]) + 150 * qGreen(src[x]) + 29 * qBlue(src[x]);
            // The luma weights sum to 256, so luma runs 0 to 65280. The threshold (2t + 1) · 510
            // runs from 510 for t 0 to 64770 for t 63, so pure white is always white and pure
            // black is always black.
            const int threshold = (kBayer[y & 7][x & 7] * 2 + 1) * 255 * 2;
            if (luma > threshold)
                dst[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return out;
}

QImage ditherToPalette(const QImage &rgb, int colors)
{
    std::vector<Cell> histogram(kCells);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            Cell &c = histogram[cellOf(qRed(row[x]), qGreen(row[x]), qBlue(row[x]))];
            ++c.count;
            c.r += quint64(qRed(row[x]));
            c.g += quint64(qGreen(row[x]));
            c.b += quint64(qBlue(row[x]));
        }
    }
    const QList<QRgb> palette = medianCutPalette(histogram, colors);
    const std::vector<quint8> map = inverseColorMap(palette);
    // The dither amplitude follows the palette's typical spacing per channel.
    const double spread = 256.0 / std::cbrt(double(palette.size()));
    std::array<std::array<int, 8>, 8> offset{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            offset[i][j] = int(std::lround((kBayer[i][j] + 0.5) / 64.0 * spread - spread / 2));

    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int d = offset[y & 7][x & 7];
            const int r = std::clamp(qRed(src[x]) + d, 0, 255);
            const int g = std::clamp(qGreen(src[x]) + d, 0, 255);
            const int b = std::clamp(qBlue(src[x]) + d, 0, 255);
            // Each pixel costs one table read through its dithered cell, not a palette search.
            dst[x] = map[cellOf(r, g, b)];
        }
    }
    return out;
}

} // namespace

// A picture without alpha is returned unchanged. merge blends over background, and otherwise alpha
// is forced to 255 with the stored colour kept.
QImage RemoveAlpha(const QImage &image, bool merge, QRgb background)
{
    if (!image.hasAlphaChannel())
        return image;
    // An indexed picture keeps its indices; only the table entries change.
    if (image.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = image.colorTable();
        for (QRgb &c : table)
            c = merge ? blend(c, background) : (c | 0xff000000u);
        QImage out = image;
        out.setColorTable(table);
        return out;
    }
    // Straight ARGB32 lets qAlpha and the colour channels be read directly for the blend.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            dst[x] = merge ? blend(src[x], background) : (src[x] | 0xff000000u);
    }
    // The new image is given the source resolution, since a fresh QImage has a default one.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

QImage ConvertTo24Bit(const QImage &image)
{
    // The result is RGB32, 32 bits per pixel with alpha 255, not a packed 24-bit format.
    return asOpaqueRgb32(image);
}

QImage ConvertToPalette(const QImage &image, int colors)
{
    // Format_Indexed8 holds at most 256 entries, and a count of 2 selects the black-and-white
    // dither.
    colors = std::clamp(colors, 2, 256);
    const QImage rgb = asOpaqueRgb32(image);
    if (colors == 2)
        return ditherToBlackAndWhite(rgb);
    // A picture that already fits is indexed without changing any colour.
    const QList<QRgb> own = exactColors(rgb, colors);
    if (!own.isEmpty())
        return toIndexedExactly(rgb, own);
    return ditherToPalette(rgb, colors);
}

QImage AttachOpaqueAlpha(const QImage &image)
{
    // Formats without alpha get alpha 255 on every pixel.
    return image.convertToFormat(QImage::Format_ARGB32);
}
