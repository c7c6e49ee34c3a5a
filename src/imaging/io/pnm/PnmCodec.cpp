// Netpbm files (PBM, PGM, PPM in text and binary form, and PAM), read only.
#include "imaging/io/Codecs.h"

#include "imaging/io/DataBound.h"
#include "imaging/io/PixelBudget.h"

namespace {

// The fewest bytes a text raster spends on a sample: a digit and a separator, or a lone digit in
// a text bitmap, whose digits may touch.
constexpr qint64 kTextBytesPerSample = 2;
constexpr qint64 kTextBytesPerBit = 1;

// Reads the whitespace-separated tokens of a header or a text raster; '#' starts a comment
// that runs to the end of the line.
class TokenReader {
public:
    // Only a reference to data is kept, so the array must outlive the reader.
    explicit TokenReader(const QByteArray &data) : data_(data) {}

    qsizetype position() const { return pos_; }
    void setPosition(qsizetype pos) { pos_ = pos; }
    bool atEnd() const { return pos_ >= data_.size(); }

    // The next unsigned number, or -1 when there is none.
    qint64 number()
    {
        // Whitespace and '#' comments before the number are skipped. If the next character is not
        // a digit, -1 comes back and the position stays on that character.
        skipSpace();
        qint64 value = -1;
        while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
            // The value is capped at 2^40, so a long run of digits cannot overflow:
            // "99999999999999999999" yields 1099511627776. A value of -1 means no digit has been
            // read yet, so the first digit starts from 0.
            value = std::min<qint64>((value < 0 ? 0 : value) * 10 + (data_[pos_] - '0'), qint64(1) << 40);
            ++pos_;
        }
        return value;
    }
    // One digit 0 or 1 of a text bitmap, where digits may touch; -1 at the end.
    int bit()
    {
        skipSpace();
        // Any character other than '0' or '1' ends the raster without being consumed.
        if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1'))
            return -1;
        // Exactly one character is consumed, so "0110" yields four bits.
        return data_[pos_++] - '0';
    }
    // Returns the rest of the current line, trimmed, and moves past its newline. On a last line
    // with no newline, the position becomes size + 1, which atEnd() still counts as the end.
    QByteArray line()
    {
        const qsizetype end = data_.indexOf('\n', pos_);
        const qsizetype stop = end < 0 ? data_.size() : end;
        QByteArray text = data_.mid(pos_, stop - pos_).trimmed();
        pos_ = stop + 1;
        return text;
    }

private:
    void skipSpace()
    {
        while (pos_ < data_.size()) {
            const char c = data_[pos_];
            // A comment stops at the newline, and the next pass consumes that newline as
            // whitespace.
            if (c == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n')
                    ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++pos_;
            } else {
                break;
            }
        }
    }

    const QByteArray &data_;
    qsizetype pos_ = 0;
};

// A width or height of -1 means the header never gave it. maxval stays 1 for bitmaps, which carry
// no maxval.
struct PnmHeader {
    int kind = 0; // 1..7 of "P1".."P7"
    qint64 width = -1, height = -1, maxval = 1;
    int channels = 1;
    // P4 to P6 and P7 (PAM) all hold binary rasters.
    bool binary() const { return kind >= 4; }
};

IOResult readPamHeader(TokenReader &t, PnmHeader &h)
{
    // The first line holds only the magic number. Every following line is a keyword with an
    // optional value. Unknown keywords are ignored, and the raster starts right after the ENDHDR
    // line.
    t.line(); // "P7"
    qint64 depth = -1;
    for (int lines = 0; lines < 1000 && !t.atEnd(); ++lines) {
        const QByteArray text = t.line();
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        // simplified() collapses runs of whitespace, so words[0] is the keyword. The text is known
        // to be non-empty here.
        const QList<QByteArray> words = text.simplified().split(' ');
        const QByteArray &key = words[0];
        if (key == "ENDHDR") {
            // Depth 1 to 4 means grey, grey with alpha, RGB and RGBA; the read() format choice
            // follows this.
            if (h.width <= 0 || h.height <= 0 || depth < 1 || depth > 4 || h.maxval < 1 || h.maxval > 65535)
                return IOResult::failed(QStringLiteral("Invalid PAM header"));
            h.channels = int(depth);
            return IOResult::success();
        }
        // toLongLong() gives 0 for text that is not a number, so a bad WIDTH or HEIGHT fails at
        // ENDHDR.
        const qint64 value = words.size() > 1 ? words[1].toLongLong() : -1;
        if (key == "WIDTH")
            h.width = value;
        else if (key == "HEIGHT")
            h.height = value;
        else if (key == "DEPTH")
            depth = value;
        else if (key == "MAXVAL")
            h.maxval = value;
    }
    // Reached when ENDHDR does not appear within 1000 lines or before the data ends.
    return IOResult::failed(QStringLiteral("The PAM header has no end"));
}

IOResult readHeader(TokenReader &t, const QByteArray &data, PnmHeader &h)
{
    if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '7')
        return IOResult::cannotOpen(QStringLiteral("Not a PNM file"));
    h.kind = data[1] - '0';
    if (h.kind == 7)
        return readPamHeader(t, h);
    // Skips "Pn"; number() then skips the whitespace and comments that follow.
    t.setPosition(2);
    h.width = t.number();
    h.height = t.number();
    // P1 and P4 have no maxval field, so the default of 1 stays.
    if (h.kind != 1 && h.kind != 4)
        h.maxval = t.number();
    h.channels = h.kind == 3 || h.kind == 6 ? 3 : 1;
    // A field that is missing comes back from number() as -1 and fails here.
    if (h.width < 0 || h.height < 0 || h.maxval < 1 || h.maxval > 65535)
        return IOResult::failed(QStringLiteral("Invalid PNM header"));
    // Exactly one byte is skipped, not a run of whitespace, because the first raster bytes may
    // themselves look like whitespace or '#'.
    if (h.binary())
        t.setPosition(t.position() + 1); // the single whitespace before the raster
    return IOResult::success();
}

// The bytes of the raster the header describes: in a binary file the rows, in a text file the
// least text that spells the samples out.
qint64 rasterBytes(const PnmHeader &h)
{
    const bool bitmap = h.kind == 1 || h.kind == 4;
    if (!h.binary())
        return h.width * h.height * h.channels * (bitmap ? kTextBytesPerBit : kTextBytesPerSample);
    // For example, P4 at width 10 gives (10 + 7) / 8 = 2 bytes a row, and P6 at 10 x 2 with maxval
    // 1000 gives 10 * 3 * 2 * 2 = 80 bytes. P3 at 10 x 2 gives 10 * 2 * 3 * 2 = 120 text bytes.
    const qint64 rowBytes = bitmap ? (h.width + 7) / 8 : h.width * h.channels * (h.maxval > 255 ? 2 : 1);
    return rowBytes * h.height;
}

// The next sample scaled to 0..255; false at the end of the data.
class SampleSource {
public:
    // Binary samples are read straight from data, starting where the header ended, through a
    // private position. Text samples advance the shared TokenReader instead. data and h must
    // outlive this object.
    SampleSource(const QByteArray &data, TokenReader &tokens, const PnmHeader &h)
        : data_(reinterpret_cast<const quint8 *>(data.constData())), size_(data.size()), tokens_(tokens), h_(h),
          pos_(tokens.position())
    {
    }
    bool next(int &value)
    {
        qint64 raw;
        if (h_.binary()) {
            const int width = h_.maxval > 255 ? 2 : 1;
            if (pos_ + width > size_)
                return false;
            // Two-byte samples are big-endian: 0x01 0x00 gives 256.
            raw = width == 2 ? (data_[pos_] << 8) | data_[pos_ + 1] : data_[pos_];
            pos_ += width;
        } else {
            raw = tokens_.number();
            if (raw < 0)
                return false;
        }
        // Rounds to the nearest step, and a raw value above maxval counts as maxval. With maxval
        // 1023 and raw 512, (512 * 255 + 511) / 1023 = 128. With maxval 255, each value maps to
        // itself.
        value = int((std::min(raw, h_.maxval) * 255 + h_.maxval / 2) / h_.maxval);
        return true;
    }

private:
    const quint8 *data_;
    qint64 size_;
    TokenReader &tokens_;
    const PnmHeader &h_;
    qint64 pos_;
};

// PBM rasters: 1 is black. Returns the rows read.
int readBitmap(const QByteArray &data, TokenReader &t, const PnmHeader &h, QImage &bitmap, IOContext &context,
               bool &aborted)
{
    // Format_Mono packs the most significant bit first with 1 as colour index 1. That matches PBM
    // rows, so binary rows are copied as they are, pad bits included.
    const int width = bitmap.width(), height = bitmap.height();
    // These are the bytes that hold one row of pixels. QImage pads its scan lines to 32 bits, so
    // every scan line has room for them.
    const qint64 stride = (width + 7) / 8;
    qint64 pos = t.position();
    for (int y = 0; y < height; ++y) {
        uchar *row = bitmap.scanLine(y);
        if (h.binary()) {
            // A row the data cannot fill completely is left untouched, and the count of whole rows
            // so far comes back.
            if (pos + stride > data.size())
                return y;
            std::memcpy(row, data.constData() + pos, std::size_t(stride));
            pos += stride;
        } else {
            // The row is cleared first because the bits are ORed into it.
            std::memset(row, 0, std::size_t(stride));
            for (int x = 0; x < width; ++x) {
                const int bit = t.bit();
                if (bit < 0)
                    return y;
                // For example, x = 10 goes to byte 1 with mask 0x20 (shift 7 - 2 = 5).
                row[x >> 3] |= quint8(bit << (7 - (x & 7)));
            }
        }
        // A false result from progress stops the read and marks it as aborted.
        if (!context.progress(y + 1, height)) {
            aborted = true;
            return y;
        }
    }
    return height;
}

// "P1" to "P7" and the whitespace that ends the magic number.
bool isPnm(QByteArrayView head, QByteArrayView)
{
    // Requires the magic number and then a space, newline, CR or tab as its third byte.
    return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' &&
           (head[2] == ' ' || head[2] == '\n' || head[2] == '\r' || head[2] == '\t');
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Pnm, 3, 0, isPnm}};
constexpr const char *kScanned[] = {"pbm", "pgm", "ppm", "pnm"};
// An empty list of write extensions: this codec only reads.
constexpr std::span<const char *const> kWritten;

class PnmCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    // The order matters: header, pixel budget, and then the check that the bytes after the header
    // can hold the raster. Each check comes before the QImage is allocated.
    IOResult read(const QByteArray &data, const ReadOptions &, WorkImage &image, IOContext &context) const override
    {
        TokenReader tokens(data);
        PnmHeader h;
        if (const IOResult header = readHeader(tokens, data, h); !header.ok())
            return header;
        if (const IOResult budget = CheckPixelBudget(h.width, h.height); !budget.ok())
            return budget;
        if (const IOResult bound = CheckDataCanHold(h.width, h.height, rasterBytes(h), data.size() - tokens.position(),
                                                    kUncompressedExpansion);
            !bound.ok())
            return bound;
        const bool bitmapKind = h.kind == 1 || h.kind == 4;
        // Bitmaps map to Mono and one channel to Grayscale8. Two channels (grey with alpha) and
        // four channels (RGBA) map to ARGB32, and three channels to RGB32.
        QImage::Format format = QImage::Format_Grayscale8;
        if (bitmapKind)
            format = QImage::Format_Mono;
        else if (h.channels >= 3)
            format = h.channels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        else if (h.channels == 2)
            format = QImage::Format_ARGB32;
        QImage bitmap(int(h.width), int(h.height), format);
        if (bitmap.isNull())
            return IOResult::failed(QStringLiteral("Not enough memory"));
        // Mono index 0 is white under the colour table set below, and the other formats are filled
        // white. Rows that the data never reaches therefore stay white.
        bitmap.fill(format == QImage::Format_Mono ? 0 : 0xFFFFFFFFu);

        bool aborted = false;
        int rows = 0;
        if (bitmapKind) {
            // Index 0 is white and 1 is black, because PBM stores black as 1.
            bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            rows = readBitmap(data, tokens, h, bitmap, context, aborted);
        } else {
            SampleSource samples(data, tokens, h);
            for (; rows < bitmap.height(); ++rows) {
                uchar *line = bitmap.scanLine(rows);
                bool complete = true;
                for (int x = 0; x < bitmap.width() && complete; ++x) {
                    // Alpha defaults to 255, and any slot beyond the channel count keeps its
                    // default.
                    int s[4] = {0, 0, 0, 255};
                    for (int c = 0; c < h.channels && complete; ++c)
                        complete = samples.next(s[c]);
                    if (format == QImage::Format_Grayscale8)
                        line[x] = quint8(s[0]);
                    else if (h.channels <= 2)
                        reinterpret_cast<QRgb *>(line)[x] = qRgba(s[0], s[0], s[0], h.channels == 2 ? s[1] : 255);
                    else
                        reinterpret_cast<QRgb *>(line)[x] = qRgba(s[0], s[1], s[2], s[3]);
                }
                if (!complete)
                    break;
                if (!context.progress(rows + 1, bitmap.height())) {
                    aborted = true;
                    break;
                }
            }
        }
        if (aborted)
            return IOResult::aborted();
        // Fails when not even one complete row could be read.
        if (rows == 0)
            return IOResult::failed(QStringLiteral("The PNM file holds no pixel data"));

        image.Bitmap = bitmap;
        IOParams &params = image.Params;
        params.FileType = ImageFileType::Pnm;
        params.OriginalWidth = bitmap.width();
        params.OriginalHeight = bitmap.height();
        params.ImageCount = 1;
        // Reports the depth of the file, not of the QImage: samples with a maxval above 255 are
        // stored in two bytes.
        params.BitsPerSample = bitmapKind ? 1 : h.maxval > 255 ? 16 : 8;
        params.SamplesPerPixel = h.channels;
        // Some rows are missing, but the image is still handed back along with the message.
        if (rows < bitmap.height())
            return IOResult::salvaged(QStringLiteral("The PNM data is cut off; the missing rows are left blank"));
        return IOResult::success();
    }
};

} // namespace

const ImageCodec &PnmCodec()
{
    // A single instance, created on the first call; C++ makes that first initialisation
    // thread-safe.
    static const PnmCodecImpl codec;
    return codec;
}
