// Reading and patching single tags of IFD0 directly in the TIFF structure: cheaper than a full
// parse on every load, and a patch leaves every other byte of the block as the camera wrote it.
#include "imaging/io/metadata/Exif.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr quint16 kTagOrientation = 0x0112;
constexpr quint16 kTagXResolution = 0x011A;
constexpr quint16 kTagYResolution = 0x011B;
constexpr quint16 kTagResolutionUnit = 0x0128;
constexpr quint16 kUnitInch = 2;
// Fractional resolutions are stored in thousandths, so 72.5 dpi becomes 72500/1000.
constexpr quint32 kFractionalDenominator = 1000;
constexpr double kMaxDpi = 1e6; // numerators stay within 32 bits
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeRational = 5;
// Each IFD entry is a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte value or offset.
constexpr int kEntrySize = 12;

// Reads IFD0 of a TIFF block in the block's own byte order. It keeps a reference to the block, so
// it must not outlive it. offset_ stays -1 when the header is unknown or the IFD offset points
// outside the block, and every lookup then comes back empty.
class Ifd0 {
public:
    explicit Ifd0(const QByteArray &tiff) : data_(tiff)
    {
        if (tiff.startsWith(QByteArray("II*\0", 4)))
            bigEndian_ = false;
        else if (tiff.startsWith(QByteArray("MM\0*", 4)))
            bigEndian_ = true;
        else
            return;
        // The IFD0 offset follows the 4-byte header. It must lie past the 8-byte header and leave
        // room for the 2-byte entry count.
        const quint32 offset = u32(4);
        if (offset >= 8 && qint64(offset) + 2 <= data_.size())
            offset_ = qint64(offset);
    }

    // The byte offset of the tag's directory entry, if it holds count values of type.
    std::optional<qint64> entry(quint16 tag, quint16 type) const
    {
        if (offset_ < 0)
            return std::nullopt;
        const int count = u16(offset_);
        for (int i = 0; i < count; ++i) {
            const qint64 at = offset_ + 2 + qint64(i) * kEntrySize;
            // An entry count larger than the block can hold ends the search at the last whole
            // entry.
            if (at + kEntrySize > data_.size())
                break;
            if (u16(at) == tag)
                return u16(at + 2) == type && u32(at + 4) >= 1 ? std::optional(at) : std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<quint16> shortValue(quint16 tag) const
    {
        const auto at = entry(tag, kTypeShort);
        // A SHORT value sits in the first two bytes of the 4-byte value field at entry + 8.
        return at ? std::optional(u16(*at + 8)) : std::nullopt;
    }

    // The byte offset of a rational tag's numerator and denominator, if they lie in the block.
    std::optional<qint64> rationalAt(quint16 tag) const
    {
        const auto at = entry(tag, kTypeRational);
        if (!at)
            return std::nullopt;
        // A RATIONAL is 8 bytes, too large for the value field, so that field holds the pair's
        // offset within the block.
        const qint64 value = u32(*at + 8);
        return value + 8 <= data_.size() ? std::optional(value) : std::nullopt;
    }

    // A positive rational's value.
    std::optional<double> rationalValue(quint16 tag) const
    {
        const auto at = rationalAt(tag);
        if (!at)
            return std::nullopt;
        const quint32 numerator = u32(*at);
        const quint32 denominator = u32(*at + 4);
        // A zero numerator or denominator counts as absent, so a resolution of 0 is never
        // returned.
        if (numerator == 0 || denominator == 0)
            return std::nullopt;
        return double(numerator) / double(denominator);
    }

    // Writes into a copy of the block, in the block's byte order.
    void putU16(QByteArray &out, qint64 at, quint16 v) const
    {
        out[at] = char(bigEndian_ ? v >> 8 : v);
        out[at + 1] = char(bigEndian_ ? v : v >> 8);
    }
    void putU32(QByteArray &out, qint64 at, quint32 v) const
    {
        // A 32-bit value is written as two 16-bit halves. Big-endian puts the high half first;
        // little-endian puts it at offset + 2.
        putU16(out, at + (bigEndian_ ? 0 : 2), quint16(v >> 16));
        putU16(out, at + (bigEndian_ ? 2 : 0), quint16(v));
    }

private:
    // Reads outside the block give 0, so an offset past the end yields zero values.
    quint8 byte(qint64 at) const { return at >= 0 && at < data_.size() ? quint8(data_[at]) : 0; }
    quint16 u16(qint64 at) const
    {
        return bigEndian_ ? quint16(byte(at) << 8 | byte(at + 1)) : quint16(byte(at + 1) << 8 | byte(at));
    }
    quint32 u32(qint64 at) const
    {
        return bigEndian_ ? quint32(u16(at)) << 16 | u16(at + 2) : quint32(u16(at + 2)) << 16 | u16(at);
    }

    const QByteArray &data_;
    bool bigEndian_ = false;
    qint64 offset_ = -1;
};

} // namespace

int ExifOrientation(const QByteArray &exif)
{
    const auto value = Ifd0(exif).shortValue(kTagOrientation);
    // Values outside 1..8 fall back to 1, upright.
    return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

QByteArray ExifMarkedUpright(const QByteArray &exif)
{
    const Ifd0 ifd(exif);
    const auto at = ifd.entry(kTagOrientation, kTypeShort);
    if (!at)
        return exif;
    QByteArray out = exif;
    // Only the two value bytes change, so every other byte of the block stays as it was.
    ifd.putU16(out, *at + 8, 1);
    return out;
}

QByteArray ExifWithResolution(const QByteArray &exif, double dpiX, double dpiY)
{
    if (!(dpiX > 0 && dpiY > 0))
        return exif;
    const Ifd0 ifd(exif);
    QByteArray out = exif;
    bool changed = false;
    // A tag that is missing or not a RATIONAL is skipped.
    for (const auto &[tag, dpi] : {std::pair{kTagXResolution, dpiX}, std::pair{kTagYResolution, dpiY}}) {
        const auto at = ifd.rationalAt(tag);
        if (!at)
            continue;
        // Values are capped at kMaxDpi, so 1e6 times 1000 is still below the 32-bit limit.
        const double value = std::min(dpi, kMaxDpi);
        // Whole values use denominator 1: 300 becomes 300/1, while 299.5 becomes 299500/1000.
        const quint32 denominator = value == std::floor(value) ? 1 : kFractionalDenominator;
        ifd.putU32(out, *at, quint32(std::lround(value * denominator)));
        ifd.putU32(out, *at + 4, denominator);
        changed = true;
    }
    // ResolutionUnit is set to inches only when a resolution was written and an existing SHORT
    // unit entry is present; no entry is added.
    if (const auto unit = ifd.entry(kTagResolutionUnit, kTypeShort); unit && changed)
        ifd.putU16(out, *unit + 8, kUnitInch);
    return out;
}

bool ExifResolution(const QByteArray &exif, double &dpiX, double &dpiY)
{
    const Ifd0 ifd(exif);
    // A missing unit counts as 2, inches, the TIFF default.
    const quint16 unit = ifd.shortValue(kTagResolutionUnit).value_or(2);
    const auto x = ifd.rationalValue(kTagXResolution);
    const auto y = ifd.rationalValue(kTagYResolution);
    if (!x || !y || (unit != 2 && unit != 3))
        return false;
    // Unit 3 is centimetres: 118.11 dots per centimetre times 2.54 gives about 300 dpi.
    const double perInch = unit == 3 ? 2.54 : 1.0;
    dpiX = *x * perInch;
    dpiY = *y * perInch;
    return true;
}
