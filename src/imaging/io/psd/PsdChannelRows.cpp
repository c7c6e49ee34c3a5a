/*
 * Locates and returns the rows of selected channels in a PSD image data section. Raw sections are
 * laid out channel by channel, each channel row by row, so a row's place is computed. For
 * PackBits, the constructor walks the byte-count table once and records where each packed row of a
 * wanted channel starts. row() returns either a pointer into the section or a per-channel scratch
 * buffer, which the next call for the same channel overwrites. Once truncated_ is set, it stays
 * set.
 */
#include "imaging/io/psd/PsdChannelRows.h"

#include "imaging/io/ByteReader.h"
#include "imaging/io/PackBits.h"

#include <algorithm>
#include <cstring>

PsdChannelRows::PsdChannelRows(const quint8 *section, qint64 sectionSize, PsdCompression compression,
                               int channels, qint64 height, qint64 rowBytes, int countSize,
                               const std::vector<int> &wanted)
    : section_(section), sectionSize_(sectionSize), compression_(compression), height_(height),
      rowBytes_(rowBytes), wanted_(wanted), scratch_(wanted.size(), std::vector<quint8>(std::size_t(rowBytes)))
{
    if (compression_ != PsdCompression::Rle)
        return;
    // The table holds one count per row of every channel: 4 channels of 100 rows with 2-byte
    // counts take 800 bytes. The packed rows follow right after it. When valid_ is false, the
    // offset tables stay empty, so row() must not be called for PackBits data.
    const qint64 tableSize = qint64(channels) * height * countSize;
    if (tableSize > sectionSize_) {
        valid_ = false;
        return;
    }
    rleStart_.assign(wanted_.size(), {});
    rleLength_.assign(wanted_.size(), {});
    ByteReader table(section_, tableSize);
    qint64 offset = tableSize;
    for (int c = 0; c < channels; ++c) {
        // Channels that are not wanted are still walked, because their packed rows move the
        // offsets of every later channel.
        const auto it = std::find(wanted_.begin(), wanted_.end(), c);
        const std::size_t slot = std::size_t(it - wanted_.begin());
        if (it != wanted_.end()) {
            rleStart_[slot].resize(std::size_t(height));
            rleLength_[slot].resize(std::size_t(height));
        }
        for (qint64 y = 0; y < height; ++y) {
            const qint64 length = countSize == 2 ? table.u16be() : table.u32be();
            if (it != wanted_.end()) {
                rleStart_[slot][std::size_t(y)] = offset;
                rleLength_[slot][std::size_t(y)] = length;
            }
            // For example, if channel 0 has rows of 10 and 12 bytes, its row 1 starts at tableSize
            // + 10.
            offset += length;
        }
    }
}

const quint8 *PsdChannelRows::row(int wantedIndex, qint64 y)
{
    std::vector<quint8> &out = scratch_[std::size_t(wantedIndex)];
    if (compression_ == PsdCompression::Raw) {
        // Channel c, row y starts at (c * height + y) * rowBytes. With 50 rows of 100 bytes,
        // channel 2, row 3 starts at (100 + 3) * 100 = 10300.
        const qint64 start = (qint64(wanted_[std::size_t(wantedIndex)]) * height_ + y) * rowBytes_;
        if (start + rowBytes_ <= sectionSize_)
            return section_ + start;
        // Keeps what the section holds and zero-fills the rest. A start past the end is clamped,
        // so nothing is copied and the pointer stays inside the section.
        const qint64 available = std::clamp(sectionSize_ - start, qint64(0), rowBytes_);
        std::memcpy(out.data(), section_ + std::min(start, sectionSize_), std::size_t(available));
        std::memset(out.data() + available, 0, std::size_t(rowBytes_ - available));
        truncated_ = true;
        return out.data();
    }
    const qint64 start = rleStart_[std::size_t(wantedIndex)][std::size_t(y)];
    const qint64 length = rleLength_[std::size_t(wantedIndex)][std::size_t(y)];
    // The counts in the table are not trusted, so the packed bytes handed on are limited to those
    // that lie inside the section.
    const qint64 available = std::clamp(std::min(length, sectionSize_ - start), qint64(0), length);
    std::fill(out.begin(), out.end(), quint8(0));
    if (!UnpackBitsRow(section_ + std::min(start, sectionSize_), available, out.data(), rowBytes_))
        truncated_ = true;
    return out.data();
}
