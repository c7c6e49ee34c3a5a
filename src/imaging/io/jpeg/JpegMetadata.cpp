/*
 * Converts EXIF, XMP and IPTC between their plain byte blocks and the APP1/APP13 payloads that
 * carry them in a JPEG. MetadataFromMarkers walks libjpeg's saved marker list, tells the blocks
 * apart by payload prefix and unwraps IPTC from the Photoshop image resources. MarkersForMetadata
 * puts each prefix back and wraps IPTC in a single 8BIM 0x0404 resource, dropping any payload
 * longer than kMaxJpegMarkerPayload.
 */
#include "imaging/io/jpeg/JpegMetadata.h"

#include "imaging/io/ByteReader.h"

namespace {

const QByteArray kExifPrefix("Exif\0\0", 6);
const QByteArray kXmpPrefix("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kPhotoshopPrefix("Photoshop 3.0\0", 14);
const QByteArray kResourceSignature("8BIM");
constexpr quint16 kIptcResourceId = 0x0404;

// The IPTC stream from Photoshop image resources: "8BIM", 16-bit id, a Pascal name padded to an
// even length, 32-bit size, data padded to an even length.
QByteArray iptcFromResources(const QByteArray &resources)
{
    ByteReader reader(resources);
    // Twelve bytes is the smallest resource: a 4-byte signature, a 2-byte id, an empty name padded
    // to 2 bytes and a 4-byte size.
    while (reader.remaining() >= 12) {
        char signature[4];
        if (!reader.bytes(signature, 4) || QByteArray::fromRawData(signature, 4) != kResourceSignature)
            return {};
        const quint16 id = reader.u16be();
        const int nameLength = reader.u8();
        // The length byte and the name together must come to an even count. A length of 0 skips 1
        // byte, a length of 3 skips 3 and a length of 4 skips 5.
        reader.skip(nameLength + ((nameLength + 1) % 2));
        const quint32 size = reader.u32be();
        // failed() catches a header read past the end. The size test keeps a resource that the
        // block cuts short from being returned.
        if (reader.failed() || size > quint64(reader.remaining()))
            return {};
        if (id == kIptcResourceId)
            return resources.mid(reader.position(), qsizetype(size));
        // Data is padded to an even length, so a size of 5 skips 6 bytes.
        reader.skip(qint64(size) + (size % 2));
    }
    return {};
}

QByteArray iptcResources(const QByteArray &iptc)
{
    QByteArray out = kPhotoshopPrefix + kResourceSignature;
    out.append(char(kIptcResourceId >> 8)).append(char(kIptcResourceId & 0xFF));
    // A zero length byte plus one pad byte makes the two-byte form of an empty name.
    out.append(2, '\0'); // empty name, padded to even
    const quint32 size = quint32(iptc.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((size >> shift) & 0xFF));
    out.append(iptc);
    if (size % 2)
        out.append('\0');
    return out;
}

void addMarker(QList<JpegMarker> &markers, int code, const QByteArray &payload)
{
    if (payload.size() <= kMaxJpegMarkerPayload)
        markers.append({code, payload});
}

} // namespace

JpegMetadata MetadataFromMarkers(jpeg_saved_marker_ptr markers)
{
    JpegMetadata metadata;
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        const QByteArray payload(reinterpret_cast<const char *>(m->data), qsizetype(m->data_length));
        // EXIF and XMP both travel in APP1, so the payload prefix, not the marker code, decides
        // which one a marker holds.
        if (m->marker == JPEG_APP0 + 1 && payload.startsWith(kExifPrefix)) {
            if (metadata.exif.isEmpty())
                metadata.exif = payload.mid(kExifPrefix.size());
        } else if (m->marker == JPEG_APP0 + 1 && payload.startsWith(kXmpPrefix)) {
            if (metadata.xmp.isEmpty())
                metadata.xmp = payload.mid(kXmpPrefix.size());
        } else if (m->marker == JPEG_APP0 + 13 && payload.startsWith(kPhotoshopPrefix)) {
            if (metadata.iptc.isEmpty())
                metadata.iptc = iptcFromResources(payload.mid(kPhotoshopPrefix.size()));
        }
    }
    return metadata;
}

QList<JpegMarker> MarkersForMetadata(const QByteArray &exif, const QByteArray &xmp, const QByteArray &iptc)
{
    QList<JpegMarker> markers;
    if (!exif.isEmpty())
        addMarker(markers, JPEG_APP0 + 1, kExifPrefix + exif);
    if (!xmp.isEmpty())
        addMarker(markers, JPEG_APP0 + 1, kXmpPrefix + xmp);
    if (!iptc.isEmpty())
        addMarker(markers, JPEG_APP0 + 13, iptcResources(iptc));
    return markers;
}
