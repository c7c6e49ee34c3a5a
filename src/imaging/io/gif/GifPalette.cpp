/*
 * Turns a QImage into the indexed form the GIF encoder writes: palette images keep their own
 * indexes, others are reduced to 256 colours, and the colour table is stored without alpha.
 * Transparency then comes either from the table, where low-alpha entries merge into one
 * transparent index, or from the pixels, which get an entry of their own, taken from the least
 * used colour when the table is full. Last, the table is padded to a power of two that covers
 * every index used.
 */
#include "imaging/io/gif/GifPalette.h"

#include "imaging/proc/ColorReduction.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Alpha below 128 counts as transparent: 127 is, 128 is not.
constexpr int kTransparentBelow = 128;

int squaredDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// For a palette image: every entry with low alpha maps to the first such entry.
void markTransparentEntries(GifIndexedImage &out, const QList<QRgb> &table)
{
    std::array<quint8, 256> remap{};
    for (int i = 0; i < 256; ++i)
        remap[std::size_t(i)] = quint8(i);
    for (int i = 0; i < table.size(); ++i) {
        if (qAlpha(table[i]) >= kTransparentBelow)
            continue;
        // The first low-alpha entry becomes the transparent index and later ones point to it; e.g.
        // alphas 255, 0, 40 give index 1, and index 2 pixels become 1.
        if (out.TransparentIndex < 0)
            out.TransparentIndex = i;
        remap[std::size_t(i)] = quint8(out.TransparentIndex);
    }
    if (out.TransparentIndex < 0)
        return;
    for (int y = 0; y < out.Indexes.height(); ++y) {
        uchar *row = out.Indexes.scanLine(y);
        for (int x = 0; x < out.Indexes.width(); ++x)
            row[x] = remap[row[x]];
    }
}

// Frees one entry of a full palette: the least used colour among the opaque pixels folds into
// its nearest neighbour.
int freeLeastUsedEntry(GifIndexedImage &out, const QImage &alpha)
{
    // Only opaque pixels are counted, since the transparent ones are about to be overwritten.
    std::array<qint64, 256> uses{};
    for (int y = 0; y < out.Indexes.height(); ++y) {
        const uchar *row = out.Indexes.constScanLine(y);
        const auto *a = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
        for (int x = 0; x < out.Indexes.width(); ++x)
            if (qAlpha(a[x]) >= kTransparentBelow)
                ++uses[row[x]];
    }
    const int count = int(std::min<qsizetype>(out.Colors.size(), 256));
    // Ties go to the lowest index.
    const int freed = int(std::min_element(uses.begin(), uses.begin() + count) - uses.begin());
    int nearest = freed == 0 ? 1 : 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        if (i == freed)
            continue;
        if (const int d = squaredDistance(out.Colors[i], out.Colors[freed]); d < best) {
            best = d;
            nearest = i;
        }
    }
    for (int y = 0; y < out.Indexes.height(); ++y) {
        uchar *row = out.Indexes.scanLine(y);
        for (int x = 0; x < out.Indexes.width(); ++x)
            if (row[x] == freed)
                row[x] = uchar(nearest);
    }
    return freed;
}

void markTransparentPixels(GifIndexedImage &out, const QImage &source)
{
    // Read as ARGB32 so each pixel's alpha can be taken straight from its word.
    const QImage alpha = source.convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (int y = 0; y < alpha.height() && !any; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
        any = std::any_of(row, row + alpha.width(), [](QRgb p) { return qAlpha(p) < kTransparentBelow; });
    }
    if (!any)
        return;
    // With room, the transparent entry is appended; a full table gives up its least used colour
    // instead.
    if (out.Colors.size() < 256) {
        out.TransparentIndex = int(out.Colors.size());
        out.Colors.append(qRgb(0, 0, 0));
    } else {
        out.TransparentIndex = freeLeastUsedEntry(out, alpha);
        out.Colors[out.TransparentIndex] = qRgb(0, 0, 0);
    }
    for (int y = 0; y < alpha.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
        uchar *row = out.Indexes.scanLine(y);
        for (int x = 0; x < alpha.width(); ++x)
            if (qAlpha(a[x]) < kTransparentBelow)
                row[x] = uchar(out.TransparentIndex);
    }
}

// Grows the table to cover every index used and to the power of two GIF needs.
void completeColorTable(GifIndexedImage &out)
{
    int highest = 0;
    for (int y = 0; y < out.Indexes.height(); ++y) {
        const uchar *row = out.Indexes.constScanLine(y);
        highest = std::max<int>(highest, *std::max_element(row, row + out.Indexes.width()));
    }
    // Starts at 2, the smallest table; e.g. 5 colours with highest index 6 give 8.
    qsizetype size = 2;
    while (size < std::max<qsizetype>(out.Colors.size(), highest + 1))
        size *= 2;
    while (out.Colors.size() < size)
        out.Colors.append(qRgb(0, 0, 0));
}

} // namespace

GifIndexedImage ToGifPalette(const QImage &bitmap)
{
    GifIndexedImage out;
    const bool isPalette = bitmap.format() == QImage::Format_Indexed8 || bitmap.format() == QImage::Format_Mono ||
                           bitmap.format() == QImage::Format_MonoLSB;
    const QImage reduced = isPalette ? bitmap : ConvertToPalette(bitmap, 256);
    // Mono images become Indexed8 so every row holds one index byte a pixel.
    out.Indexes = reduced.format() == QImage::Format_Indexed8 ? reduced : reduced.convertToFormat(QImage::Format_Indexed8);
    const QList<QRgb> table = out.Indexes.colorTable().mid(0, 256);
    for (const QRgb color : table)
        out.Colors.append(qRgb(qRed(color), qGreen(color), qBlue(color)));

    // Palette images take transparency from their table, others from each pixel's alpha.
    if (isPalette)
        markTransparentEntries(out, table);
    else if (bitmap.hasAlphaChannel())
        markTransparentPixels(out, bitmap);
    completeColorTable(out);
    return out;
}
