#include "imaging/io/bmp/BmpRle.h"

#include "imaging/io/bmp/LittleEndianBuffer.h"

namespace {

constexpr int kMaxRun = 255;

int runLength(const quint8 *row, int from, int width)
{
    int run = 1;
    while (from + run < width && run < kMaxRun && row[from + run] == row[from])
        ++run;
    return run;
}

void appendRow(LittleEndianBuffer &out, const quint8 *row, int width, bool rle4)
{
    int i = 0;
    while (i < width) {
        const int run = runLength(row, i, width);
        if (run >= 2) {
            out.u8(run);
            out.u8(rle4 ? (row[i] << 4) | row[i] : row[i]);
            i += run;
            continue;
        }
        // A literal stretch ends where a run of three begins: shorter runs cost more as codes.
        int end = i;
        while (end < width && end - i < kMaxRun &&
               !(end + 2 < width && row[end] == row[end + 1] && row[end] == row[end + 2]))
            ++end;
        const int count = end - i;
        if (count < 3) { // absolute runs of 1 and 2 would read as escape codes
            for (int k = 0; k < count; ++k) {
                out.u8(1);
                out.u8(rle4 ? row[i + k] << 4 : row[i + k]);
            }
            i = end;
            continue;
        }
        out.u8(0);
        out.u8(count);
        int bytes = 0;
        for (int k = 0; k < count; k += rle4 ? 2 : 1, ++bytes)
            out.u8(rle4 ? (row[i + k] << 4) | (k + 1 < count ? row[i + k + 1] : 0) : row[i + k]);
        if (bytes & 1)
            out.u8(0);
        i = end;
    }
}

} // namespace

bool AppendRlePixels(LittleEndianBuffer &out, const QImage &indexed, bool rle4, IOContext &context)
{
    const int height = indexed.height();
    for (int i = 0; i < height; ++i) {
        appendRow(out, indexed.constScanLine(height - 1 - i), indexed.width(), rle4);
        out.u8(0);
        out.u8(i + 1 < height ? 0 : 1); // end of line, or end of bitmap after the last row
        if (!context.progress(i + 1, 2LL * height))
            return false;
    }
    return true;
}
