/*
 * Steps through a GIF in memory with giflib's record-level decoder, which reads through readData
 * from data_ at position_. nextFrame collects control extensions into a pending frame until an
 * image descriptor, then notes where that frame's pixel sub-blocks end. decodeFrame pulls its
 * rows, and the next nextFrame jumps to the noted end, so an undecoded, half-read or damaged frame
 * does not throw the record walk off. data_ is held by reference, so the bytes must outlive the
 * reader.
 */
#include "imaging/io/gif/GifFrameReader.h"

#include "imaging/io/gif/GifInterlace.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The 257 bytes that end an XMP packet in a GIF application extension: they exist only so that a
// reader walking sub-blocks through the packet lands on the block terminator.
bool endsWithXmpMagicTrailer(const QByteArray &raw)
{
    constexpr int kTrailerSize = 257;
    if (raw.size() < kTrailerSize)
        return false;
    const auto *tail = reinterpret_cast<const quint8 *>(raw.constData()) + raw.size() - kTrailerSize;
    if (tail[0] != 0x01)
        return false;
    // Each later byte is one less than the one before: tail[1] is 255 and tail[256] is 0.
    for (int i = 1; i < kTrailerSize; ++i)
        if (tail[i] != quint8(256 - i))
            return false;
    return true;
}

QString giflibError(const GifFileType *gif)
{
    const char *text = GifErrorString(gif->Error);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(gif->Error);
}

} // namespace

GifFrameReader::GifFrameReader(const QByteArray &data) : data_(data) {}

GifFrameReader::~GifFrameReader()
{
    if (gif_) {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
}

int GifFrameReader::readData(GifFileType *gif, unsigned char *buffer, int length)
{
    auto *self = static_cast<GifFrameReader *>(gif->UserData);
    // Clamped at zero so a position past the end copies nothing.
    const qint64 available = std::max<qint64>(0, self->data_.size() - self->position_);
    // A negative request is treated as zero, and near the end only the bytes left are given.
    const qint64 count = std::min<qint64>(std::max(length, 0), available);
    std::memcpy(buffer, self->data_.constData() + self->position_, std::size_t(count));
    self->position_ += count;
    return int(count);
}

bool GifFrameReader::open()
{
    int error = 0;
    gif_ = DGifOpen(this, &GifFrameReader::readData, &error);
    if (!gif_) {
        const char *text = GifErrorString(error);
        error_ = text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(error);
        return false;
    }
    return true;
}

int GifFrameReader::screenWidth() const
{
    return gif_ ? gif_->SWidth : 0;
}

int GifFrameReader::screenHeight() const
{
    return gif_ ? gif_->SHeight : 0;
}

bool GifFrameReader::fail(const QString &why)
{
    damage_ = why;
    return false;
}

bool GifFrameReader::nextFrame(GifFrame &frame)
{
    if (!gif_)
        return false;
    if (frameDataEnd_ >= 0) {
        // Whatever the decoder made of the last frame, the next record starts after its data.
        position_ = frameDataEnd_;
        frameDataEnd_ = -1;
    }
    GifFrame pending;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_, &type) == GIF_ERROR) {
            // A file that simply stops after a whole frame lacks only its trailer.
            if (position_ >= data_.size())
                return false;
            return fail(QStringLiteral("Unknown record in the GIF data"));
        }
        switch (type) {
        case EXTENSION_RECORD_TYPE:
            // Extensions read before a descriptor fill pending, so a frame takes only the control
            // extension that precedes it in this call.
            if (!readExtension(pending))
                return false;
            break;
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif_) == GIF_ERROR)
                return fail(QStringLiteral("Damaged frame descriptor: %1").arg(giflibError(gif_)));
            // The record-level API still keeps a copy of every descriptor; drop them so that a
            // file of many tiny frames costs no memory.
            GifFreeSavedImages(gif_);
            gif_->ImageCount = 0;

            const GifImageDesc &desc = gif_->Image;
            // Starts from pending so the control extension's disposal, transparency and delay go
            // with this frame; without one they keep GifFrame's defaults.
            frame = pending;
            frame.Rect = QRect(desc.Left, desc.Top, desc.Width, desc.Height);
            frame.Interlaced = desc.Interlace;
            const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
            if (map && map->Colors) {
                // At most 256 entries, the size of the table the compositor copies them into.
                const int count = std::clamp(map->ColorCount, 0, 256);
                frame.Colors.reserve(count);
                for (int i = 0; i < count; ++i)
                    frame.Colors.append(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
                frame.ColorBits = std::clamp(map->BitsPerPixel, 1, 8);
            }

            // Find the end of the pixel data's sub-blocks now, bounded by the data.
            qint64 end = position_;
            // Each sub-block is a length byte and that many bytes, ending at a zero length; e.g.
            // 03 x y z 00 moves end by 4, then by 1.
            while (end < data_.size()) {
                const quint8 length = quint8(data_[end++]);
                if (length == 0)
                    break;
                end += length;
            }
            // A length can point past the data in a cut-off file, so the end is capped at the data
            // size.
            frameDataEnd_ = std::min<qint64>(end, data_.size());
            return true;
        }
        case TERMINATE_RECORD_TYPE:
            // The trailer is a clean end, so damage stays empty.
            return false;
        default:
            return fail(QStringLiteral("Unknown record in the GIF data"));
        }
    }
}

bool GifFrameReader::readExtension(GifFrame &pending)
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR)
        return fail(QStringLiteral("Damaged extension block: %1").arg(giflibError(gif_)));

    // block[0] is the sub-block length; a control extension body needs 4 bytes.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(4, block + 1, &control) == GIF_OK) {
            // Undefined disposal codes behave as "leave in place".
            pending.Disposal = control.DisposalMode <= DISPOSE_PREVIOUS ? control.DisposalMode : DISPOSE_DO_NOT;
            pending.TransparentIndex = control.TransparentColor;
            pending.DelayTime = control.DelayTime;
        }
    }
    // An XMP packet sits in an application extension whose 11-byte identifier is this string.
    const bool isXmp = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                       std::memcmp(block + 1, "XMP DataXMP", 11) == 0;
    // giflib has read the identifier block, so the packet's raw bytes start here.
    const qint64 xmpStart = position_;

    // Reads the remaining sub-blocks to the terminator, where block becomes null; this moves
    // position_ past the whole packet.
    while (block) {
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR)
            return fail(QStringLiteral("Damaged extension block: %1").arg(giflibError(gif_)));
    }

    if (isXmp && xmp_.isEmpty()) {
        // The packet is stored raw: its bytes double as sub-block lengths, up to the terminator.
        QByteArray raw = data_.mid(xmpStart, position_ - 1 - xmpStart);
        // Without the trailer the packet is not kept; with it, the 257 trailer bytes are cut off.
        if (endsWithXmpMagicTrailer(raw)) {
            raw.chop(257);
            xmp_ = raw;
        }
    }
    return true;
}

bool GifFrameReader::decodeFrame(const RowCallback &onRow)
{
    // Without a current frame from nextFrame there are no rows to read; damage() is left
    // unchanged.
    if (!gif_ || frameDataEnd_ < 0)
        return false;
    const int width = gif_->Image.Width;
    const int height = gif_->Image.Height;
    if (width <= 0 || height <= 0)
        return true;

    std::vector<int> order;
    if (gif_->Image.Interlace) {
        order = GifInterlacedRowOrder(height);
    } else {
        order.resize(std::size_t(height));
        std::iota(order.begin(), order.end(), 0);
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (const int y : order) {
        if (DGifGetLine(gif_, row.data(), width) == GIF_ERROR)
            return fail(QStringLiteral("Damaged pixel data: %1").arg(giflibError(gif_)));
        // A callback that stops counts as complete; the rest of the data is skipped by the next
        // nextFrame.
        if (!onRow(y, row.data()))
            return true;
    }
    return true;
}
