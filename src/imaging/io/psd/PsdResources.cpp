/*
 * Walks the big-endian image-resource blocks of a PSD and keeps the resolution, IPTC, EXIF, XMP
 * and transparent palette index it finds in a PsdResources, and builds the single resolution block
 * the writer stores. Both directions use 16.16 fixed-point pixels per inch, so a value made by
 * toFixed reads back through the same division by 65536.
 */
#include "imaging/io/psd/PsdResources.h"

#include "imaging/io/ByteReader.h"
#include "imaging/io/metadata/ExifPayload.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 kResolutionInfo = 0x03ED;
constexpr quint16 kIptc = 0x0404;
constexpr quint16 kTransparencyIndex = 0x0417;
constexpr quint16 kExif = 0x0422;
constexpr quint16 kXmp = 0x0424;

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

// Photoshop keeps the resolution in pixels per inch as 16.16 fixed point whatever unit it shows.
quint32 toFixed(double dpi)
{
    // The clamp keeps the product within 32 bits; 300 dpi becomes 300 × 65536 = 19660800.
    return quint32(std::lround(std::clamp(dpi, 0.0, 32767.0) * 65536.0));
}

} // namespace

PsdResources ParsePsdResources(const quint8 *data, qint64 size)
{
    PsdResources out;
    ByteReader r(data, size);
    // Twelve bytes is the smallest block header: signature 4, id 2, name length 1, name pad 1,
    // data length 4.
    while (r.remaining() >= 12) {
        r.skip(4); // "8BIM" and a few other signatures share the layout
        const quint16 id = r.u16be();
        const quint8 nameLength = r.u8();
        // The length byte plus the name must total an even count: length 0 skips 1 pad byte,
        // length 5 skips 5 and no pad.
        r.skip(nameLength + ((nameLength + 1) & 1)); // Pascal name padded to an even length
        const quint32 length = r.u32be();
        // A header read past the end, or data longer than what is left, stops the walk, so blocks
        // parsed earlier stay in `out`.
        if (r.failed() || length > r.remaining())
            break;
        const auto *block = r.peek(length);
        const QByteArray bytes(reinterpret_cast<const char *>(block), qsizetype(length));
        switch (id) {
        case kResolutionInfo:
            // The horizontal value is the first 4 bytes, two 2-byte unit fields follow, then the
            // vertical value; 0x012C0000 reads as 300.0.
            if (length >= 16) {
                ByteReader res(block, length);
                const double h = res.u32be() / 65536.0;
                res.skip(4);
                const double v = res.u32be() / 65536.0;
                out.DpiX = h;
                out.DpiY = v;
            }
            break;
        case kIptc: out.Iptc = bytes; break;
        case kExif: out.Exif = ExifPayload(bytes); break;
        case kXmp: out.Xmp = bytes; break;
        case kTransparencyIndex:
            if (length >= 2)
                out.TransparentIndex = (block[0] << 8) | block[1];
            break;
        default: break;
        }
        // Block data is padded to an even length: a 5-byte block advances 6.
        r.skip(qint64(length) + (length & 1));
    }
    return out;
}

QByteArray BuildPsdResources(double dpiX, double dpiY)
{
    QByteArray out;
    // A zero or negative value on either axis gives an empty section, which the writer stores with
    // length 0.
    if (dpiX <= 0 || dpiY <= 0)
        return out;
    out.append("8BIM", 4);
    appendU16(out, kResolutionInfo);
    // The 0 name length byte and its pad byte.
    appendU16(out, 0); // empty name, padded to even
    // The payload is 4 + 2 + 2 bytes for each axis, 16 in all.
    appendU32(out, 16);
    appendU32(out, toFixed(dpiX));
    appendU16(out, 1); // shown as pixels per inch
    appendU16(out, 1); // widths shown in inches
    appendU32(out, toFixed(dpiY));
    appendU16(out, 1);
    appendU16(out, 1);
    return out;
}
