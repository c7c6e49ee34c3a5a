#pragma once

#include "imaging/io/psd/PsdFormat.h"

#include <QByteArray>

#include <vector>

// The rows of the channels of a PSD image data section, raw or PackBits-packed. Only the
// channels asked for are located; a row that the data does not hold comes back zero-filled.
class PsdChannelRows {
public:
    // section: the image data section after its compression field. countSize: the width of a
    // packed row's byte count (2 in PSD, 4 in PSB).
    PsdChannelRows(const quint8 *section, qint64 sectionSize, PsdCompression compression, int channels,
                   qint64 height, qint64 rowBytes, int countSize, const std::vector<int> &wanted);

    // False when the byte count table itself does not fit the data.
    bool valid() const { return valid_; }
    // The bytes of row y of channel (an index into `wanted`); sets truncated() when the data
    // ran short.
    const quint8 *row(int wantedIndex, qint64 y);
    bool truncated() const { return truncated_; }

private:
    const quint8 *section_;
    qint64 sectionSize_;
    PsdCompression compression_;
    qint64 height_;
    qint64 rowBytes_;
    std::vector<int> wanted_;
    std::vector<std::vector<qint64>> rleStart_; // per wanted channel, per row: offset of the packed row
    std::vector<std::vector<qint64>> rleLength_;
    std::vector<std::vector<quint8>> scratch_;
    bool valid_ = true;
    bool truncated_ = false;
};
