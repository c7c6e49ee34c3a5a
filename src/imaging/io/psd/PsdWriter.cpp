/*
 * WritePsd turns the bitmap into Grayscale8, RGB32 or ARGB32, then writes header and resources, a
 * layer-and-mask section that holds one layer only when there is alpha, and the merged image. Each
 * channel is a ChannelSource lambda that fills one row on demand, so no channel plane is kept in
 * memory. PsdOutput writes through the ByteSink and leaves zeroed placeholders for byte-count
 * tables and section lengths, then seeks back to fill them in and returns to the end, so the sink
 * must support position and seek. One row counter in PsdOutput spans the layer and the merged
 * image, giving a single progress range.
 */
#include "imaging/io/psd/PsdWriter.h"

#include "imaging/io/PackBits.h"
#include "imaging/io/psd/PsdFormat.h"
#include "imaging/io/psd/PsdResources.h"
#include "imaging/io/psd/PsdSamples.h"

#include <QRgb>

#include <cstring>
#include <functional>
#include <vector>

namespace {

void appendU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v));
}

void appendU32(QByteArray &out, quint32 v)
{
    appendU16(out, quint16(v >> 16));
    appendU16(out, quint16(v));
}

// One channel of the picture, as 8-bit samples of a row.
using ChannelSource = std::function<void(int y, quint8 *row)>;

// The channels written, in file order: colour channels, then alpha.
std::vector<ChannelSource> channelSources(const QImage &bitmap, bool matteOnWhite)
{
    std::vector<ChannelSource> out;
    if (bitmap.format() == QImage::Format_Grayscale8) {
        // The lambdas hold `bitmap` by reference, so the image must outlive the returned vector.
        out.push_back([&bitmap](int y, quint8 *row) { std::memcpy(row, bitmap.constScanLine(y), std::size_t(bitmap.width())); });
        return out;
    }
    const bool alpha = bitmap.format() == QImage::Format_ARGB32;
    // Shifts 16, 8 and 0 take red, green and blue from each QRgb.
    for (int shift : {16, 8, 0}) {
        out.push_back([&bitmap, shift, alpha, matteOnWhite](int y, quint8 *row) {
            const auto *px = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
            for (int x = 0; x < bitmap.width(); ++x) {
                const int v = (px[x] >> shift) & 0xFF;
                // Photoshop keeps a transparent composite matted against white.
                const int a = qAlpha(px[x]);
                // Blending over white: v = 0 at a = 128 gives (0 + 32385 + 127) / 255 = 127, while
                // a = 255 leaves v unchanged.
                row[x] = quint8(alpha && matteOnWhite ? (v * a + 255 * (255 - a) + 127) / 255 : v);
            }
        });
    }
    // Alpha comes last, giving 4 channels for ARGB32, 3 for RGB32 and 1 for grey.
    if (alpha)
        out.push_back([&bitmap](int y, quint8 *row) {
            const auto *px = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
            for (int x = 0; x < bitmap.width(); ++x)
                row[x] = quint8(qAlpha(px[x]));
        });
    return out;
}

class PsdOutput {
public:
    PsdOutput(ByteSink &sink, IOContext &context, qint64 totalRows) : sink_(sink), context_(context), total_(totalRows) {}

    IOResult write(const QByteArray &bytes) { return sink_.write(bytes) ? IOResult::success() : writeError(); }

    // Writes the byte count table and the packed rows of the channels (PSD's layout for both the
    // merged image and each layer channel); `length` receives the bytes written.
    IOResult writePackedChannels(const std::vector<ChannelSource> &channels, int width, int height, qint64 &length)
    {
        const qint64 tableStart = sink_.position();
        // Two bytes per row of each channel, zeroed now because each size is known only after
        // packing; 4 channels of 100 rows reserve 800 bytes.
        QByteArray table(qsizetype(channels.size()) * height * 2, '\0');
        if (!sink_.write(table))
            return writeError();
        std::vector<quint8> row(static_cast<std::size_t>(width));
        QByteArray packed;
        qsizetype entry = 0;
        for (const ChannelSource &channel : channels) {
            for (int y = 0; y < height; ++y) {
                // done_ persists across calls, so the merged image continues the count left by the
                // layer.
                if (!context_.progress(done_++, total_))
                    return IOResult::aborted();
                channel(y, row.data());
                packed.clear();
                PackBitsRow(row.data(), width, packed);
                // Each row's packed size goes into the table as a big-endian 16-bit value.
                table[entry++] = char(packed.size() >> 8);
                table[entry++] = char(packed.size());
                if (!sink_.write(packed))
                    return writeError();
            }
        }
        const qint64 end = sink_.position();
        // Returning to `end` afterwards lets later writes append.
        if (!sink_.seek(tableStart) || !sink_.write(table) || !sink_.seek(end))
            return writeError();
        // The length covers the table as well as the packed rows.
        length = end - tableStart;
        return IOResult::success();
    }

    // Writes a 4-byte length before the section `body` writes, patched once it is known;
    // the section is padded to `alignment`.
    IOResult lengthPrefixed(int alignment, const std::function<IOResult()> &body)
    {
        const qint64 start = sink_.position();
        if (!sink_.write(QByteArray(4, '\0')))
            return writeError();
        IOResult result = body();
        if (!result.ok())
            return result;
        qint64 length = sink_.position() - start - 4;
        // With alignment 2 a 37-byte body gets one pad byte and a recorded length of 38; alignment
        // 1 never pads.
        if (length % alignment) {
            if (!sink_.write(QByteArray(qsizetype(alignment - length % alignment), '\0')))
                return writeError();
            length += alignment - length % alignment;
        }
        return patchU32(start, quint32(length));
    }

    IOResult patchU32(qint64 at, quint32 value)
    {
        QByteArray bytes;
        appendU32(bytes, value);
        const qint64 end = sink_.position();
        // Overwrites 4 bytes at `at` and restores the end position.
        if (!sink_.seek(at) || !sink_.write(bytes) || !sink_.seek(end))
            return writeError();
        return IOResult::success();
    }

    ByteSink &sink() { return sink_; }

private:
    static IOResult writeError() { return IOResult::failed(QStringLiteral("Cannot write the PSD file")); }

    ByteSink &sink_;
    IOContext &context_;
    qint64 total_;
    qint64 done_ = 0;
};

// One layer as large as the picture, with its true colours and alpha, so that readers take the
// merged image's extra channel as transparency (the layer count is stored negative).
IOResult writeTransparencyLayer(PsdOutput &out, const QImage &bitmap)
{
    return out.lengthPrefixed(2, [&]() {
        QByteArray record;
        // The layer count, written as 0xFFFF, which is −1.
        appendU16(record, quint16(-1));
        // Bounds in top, left, bottom, right order.
        for (quint32 v : {0u, 0u, quint32(bitmap.height()), quint32(bitmap.width())})
            appendU32(record, v);
        appendU16(record, 4);
        // The record is written in one piece at this position, so each channel's length field
        // later lies at a fixed offset from here.
        const qint64 recordStart = out.sink().position();
        const qsizetype channelInfo = record.size();
        // −1 is the transparency channel, 0 to 2 are red, green and blue.
        for (qint16 id : {qint16(-1), qint16(0), qint16(1), qint16(2)}) {
            appendU16(record, quint16(id));
            appendU32(record, 0); // length, patched below
        }
        record.append("8BIMnorm", 8);
        record.append(char(255)); // opacity
        record.append(char(0));   // clipping
        record.append(char(0));   // flags: visible
        record.append(char(0));
        const QByteArray name("\x05" "Layer" "\0\0", 8); // Pascal string padded to 4 bytes
        // Extra data length: 4 bytes of mask length, 4 of blending ranges, then the name.
        appendU32(record, 8 + quint32(name.size()));
        appendU32(record, 0); // no layer mask
        appendU32(record, 0); // no blending ranges
        record.append(name);
        IOResult result = out.write(record);
        if (!result.ok())
            return result;
        const std::vector<ChannelSource> colour = channelSources(bitmap, false);
        // Reorders to the channel ids above: alpha first, then red, green, blue; only called with
        // an ARGB32 bitmap, which has these 4 sources.
        const std::vector<ChannelSource> ordered = {colour[3], colour[0], colour[1], colour[2]};
        for (std::size_t c = 0; c < ordered.size(); ++c) {
            QByteArray compression;
            appendU16(compression, quint16(PsdCompression::Rle));
            if (!(result = out.write(compression)).ok())
                return result;
            qint64 length = 0;
            if (!(result = out.writePackedChannels({ordered[c]}, bitmap.width(), bitmap.height(), length)).ok())
                return result;
            // The first field of a channel entry follows its 2-byte id.
            const qint64 at = recordStart + channelInfo + qint64(c) * 6 + 2;
            // Adds the 2-byte compression field written ahead of the channel data.
            if (!(result = out.patchU32(at, quint32(length + 2))).ok())
                return result;
        }
        return IOResult::success();
    });
}

} // namespace

IOResult WritePsd(const WorkImage &image, ByteSink &sink, IOContext &context)
{
    QImage bitmap = image.Bitmap;
    if (bitmap.width() > kPsdMaxSide || bitmap.height() > kPsdMaxSide)
        return IOResult::failed(QStringLiteral("The image is too large for a PSD file"));
    // PSD has no palette mode worth writing: palette images become RGB, with an alpha channel
    // when their palette has transparent entries.
    if (bitmap.format() != QImage::Format_Grayscale8)
        bitmap = bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (bitmap.isNull())
        return IOResult::failed(QStringLiteral("Out of memory converting the image"));
    const bool grey = bitmap.format() == QImage::Format_Grayscale8;
    const bool alpha = bitmap.format() == QImage::Format_ARGB32;
    // The merged image is matted on white, the layer's channels are not.
    const std::vector<ChannelSource> merged = channelSources(bitmap, true);

    // Signature, version 1, 6 reserved bytes, channel count, height, width, depth 8 and colour
    // mode.
    QByteArray header("8BPS", 4);
    appendU16(header, 1);
    header.append(6, '\0');
    appendU16(header, quint16(merged.size()));
    appendU32(header, quint32(bitmap.height()));
    appendU32(header, quint32(bitmap.width()));
    appendU16(header, 8);
    appendU16(header, quint16(grey ? PsdColorMode::Grayscale : PsdColorMode::Rgb));
    appendU32(header, 0); // no colour mode data
    const QByteArray resources = BuildPsdResources(image.Params.DpiX, image.Params.DpiY);
    appendU32(header, quint32(resources.size()));
    header.append(resources);

    // The layer writes as many channel rows as the merged image, hence the doubling; 100 rows of
    // ARGB32 total 4 × 100 × 2 = 800.
    const qint64 rows = qint64(bitmap.height()) * qint64(merged.size()) * (alpha ? 2 : 1);
    PsdOutput out(sink, context, rows);
    IOResult result = out.write(header);
    if (!result.ok())
        return result;
    // Alignment 1 adds no padding; an opaque image writes an empty section of length 0.
    result = out.lengthPrefixed(1, [&]() {
        if (!alpha)
            return IOResult::success();
        IOResult layer = writeTransparencyLayer(out, bitmap);
        // Four zero bytes give the global layer mask a length of 0.
        return layer.ok() ? out.write(QByteArray(4, '\0')) : layer; // empty global layer mask
    });
    if (!result.ok())
        return result;
    QByteArray compression;
    appendU16(compression, quint16(PsdCompression::Rle));
    if (!(result = out.write(compression)).ok())
        return result;
    qint64 length = 0;
    result = out.writePackedChannels(merged, bitmap.width(), bitmap.height(), length);
    // Reports completion once every row has been written.
    if (result.ok() && !context.progress(rows, rows))
        return IOResult::aborted();
    return result;
}
