#include "imaging/io/tiff/TiffMetadata.h"

#include "imaging/io/ByteReader.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t kIptcTag = 33723;
constexpr uint16_t kExifIfdTag = 34665;
// Tags of an EXIF directory that point at other directories of the file; a copied block cannot
// keep them.
constexpr uint16_t kInteroperabilityIfdTag = 40965;

// ---- Reading --------------------------------------------------------------------------------

int tiffTypeSize(quint16 type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: return 4;          // LONG, SLONG, FLOAT
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// Writes 16 and 32-bit values in the byte order of the file the EXIF directory came from, so
// that entry values can be copied unchanged.
struct OrderedWriter {
    QByteArray &out;
    bool bigEndian;
    void u16(quint16 v)
    {
        const char b[2] = {char(bigEndian ? v >> 8 : v), char(bigEndian ? v : v >> 8)};
        out.append(b, 2);
    }
    void u32(quint32 v)
    {
        if (bigEndian) {
            u16(quint16(v >> 16));
            u16(quint16(v));
        } else {
            u16(quint16(v));
            u16(quint16(v >> 16));
        }
    }
};

// A stand-alone EXIF block (a TIFF structure whose first directory holds only the EXIF pointer)
// with a copy of the file's EXIF directory. Values stored outside the entries are copied after
// the directory; entries whose values lie outside the file are left out.
QByteArray copyExifDirectory(const QByteArray &data, quint64 offset)
{
    if (data.size() < 8 || data[2] == 43 || data[3] == 43) // BigTIFF directories have other sizes
        return {};
    const bool bigEndian = data.startsWith("MM");
    ByteReader reader(data);
    auto u16 = [&] { return bigEndian ? reader.u16be() : reader.u16le(); };
    auto u32 = [&] { return bigEndian ? reader.u32be() : reader.u32le(); };
    if (!reader.seek(qint64(offset)))
        return {};
    const int count = u16();
    struct Entry {
        quint16 tag, type;
        quint32 count;
        QByteArray value;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < count && !reader.failed(); ++i) {
        Entry entry;
        entry.tag = u16();
        entry.type = u16();
        entry.count = u32();
        const qint64 valueSize = qint64(entry.count) * tiffTypeSize(entry.type);
        const qint64 next = reader.position() + 4;
        if (valueSize > 4)
            reader.seek(u32());
        const quint8 *value = reader.peek(valueSize);
        if (value && valueSize > 0 && entry.tag != kInteroperabilityIfdTag) {
            entry.value = QByteArray(reinterpret_cast<const char *>(value), int(valueSize));
            entries.push_back(std::move(entry));
        }
        reader.seek(next);
    }
    if (entries.empty())
        return {};

    QByteArray block;
    OrderedWriter out{block, bigEndian};
    block.append(bigEndian ? "MM\0*" : "II*\0", 4);
    out.u32(8);
    const quint32 exifIfd = 8 + 2 + 12 + 4;
    out.u16(1);
    out.u16(kExifIfdTag);
    out.u16(4); // LONG
    out.u32(1);
    out.u32(exifIfd);
    out.u32(0);
    quint32 dataOffset = exifIfd + 2 + quint32(entries.size()) * 12 + 4;
    QByteArray values;
    out.u16(quint16(entries.size()));
    for (const Entry &entry : entries) {
        out.u16(entry.tag);
        out.u16(entry.type);
        out.u32(entry.count);
        if (entry.value.size() <= 4) {
            block.append(entry.value.leftJustified(4, '\0'));
        } else {
            out.u32(dataOffset + quint32(values.size()));
            values.append(entry.value);
            if (values.size() % 2)
                values.append('\0'); // values start on a word boundary
        }
    }
    out.u32(0);
    block.append(values);
    return block;
}

// The bytes of a field stored as a count and an array, whatever type the file gave it.
QByteArray blobField(TIFF *tiff, uint32_t tag)
{
    const TIFFField *field = TIFFFieldWithTag(tiff, tag);
    if (!field)
        return {};
    void *bytes = nullptr;
    int ok = 0;
    uint64_t count = 0;
    if (TIFFFieldSetGetCountSize(field) == 2) {
        uint16_t count16 = 0;
        ok = TIFFGetField(tiff, tag, &count16, &bytes);
        count = count16;
    } else {
        uint32_t count32 = 0;
        ok = TIFFGetField(tiff, tag, &count32, &bytes);
        count = count32;
    }
    const uint64_t size = count * uint64_t(std::max(1, TIFFFieldSetGetSize(field)));
    if (!ok || !bytes || size == 0 || size > uint64_t(std::numeric_limits<int>::max()))
        return {};
    return QByteArray(static_cast<const char *>(bytes), int(size));
}

QString textField(TIFF *tiff, uint32_t tag)
{
    const char *text = nullptr;
    if (!TIFFGetField(tiff, tag, &text) || !text)
        return {};
    return QString::fromUtf8(text);
}

// ---- Writing the EXIF directory ---------------------------------------------------------------

// Entry value i of a libexif entry as a number, for the numeric formats.
double exifNumber(const ExifEntry &entry, unsigned i, ExifByteOrder order)
{
    const unsigned char *p = entry.data + i * exif_format_get_size(entry.format);
    switch (entry.format) {
    case EXIF_FORMAT_BYTE: case EXIF_FORMAT_UNDEFINED: case EXIF_FORMAT_ASCII: return *p;
    case EXIF_FORMAT_SBYTE: return qint8(*p);
    case EXIF_FORMAT_SHORT: return exif_get_short(p, order);
    case EXIF_FORMAT_SSHORT: return exif_get_sshort(p, order);
    case EXIF_FORMAT_LONG: return exif_get_long(p, order);
    case EXIF_FORMAT_SLONG: return exif_get_slong(p, order);
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(p, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(p, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    case EXIF_FORMAT_FLOAT: { float f; std::memcpy(&f, p, 4); return f; }
    case EXIF_FORMAT_DOUBLE: { double d; std::memcpy(&d, p, 8); return d; }
    }
    return 0;
}

// The entry's values in the storage libtiff expects for the field.
std::vector<uint8_t> fieldValues(const TIFFField *field, const ExifEntry &entry, ExifByteOrder order)
{
    const int size = TIFFFieldSetGetSize(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    std::vector<uint8_t> out(std::size_t(size) * entry.components);
    for (unsigned i = 0; i < entry.components; ++i) {
        const double v = exifNumber(entry, i, order);
        uint8_t *p = out.data() + std::size_t(i) * size;
        const bool real = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
        if (real && size == 4) { const float f = float(v); std::memcpy(p, &f, 4); }
        else if (real) { std::memcpy(p, &v, 8); }
        else if (size == 1) { *p = uint8_t(int(v)); }
        else if (size == 2) { const uint16_t s = uint16_t(int(v)); std::memcpy(p, &s, 2); }
        else if (size == 4) { const uint32_t l = uint32_t(qint64(v)); std::memcpy(p, &l, 4); }
        else { out.clear(); break; }
    }
    return out;
}

// Sets one EXIF entry on the EXIF directory under construction; entries libtiff does not know,
// or whose shape does not fit the field, are skipped.
void setExifField(TIFF *tiff, const ExifEntry &entry, ExifByteOrder order)
{
    const TIFFField *field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
    if (!field || entry.components == 0 || !entry.data)
        return;
    const TIFFDataType type = TIFFFieldDataType(field);
    if (type == TIFF_IFD || type == TIFF_IFD8)
        return;
    if (type == TIFF_ASCII) {
        const QByteArray text(reinterpret_cast<const char *>(entry.data), int(entry.size));
        TIFFSetField(tiff, entry.tag, text.constData()); // QByteArray keeps a terminating 0
        return;
    }
    const bool bytes = type == TIFF_BYTE || type == TIFF_SBYTE || type == TIFF_UNDEFINED;
    std::vector<uint8_t> values;
    if (bytes)
        values.assign(entry.data, entry.data + entry.size);
    else
        values = fieldValues(field, entry, order);
    if (values.empty())
        return;
    const uint32_t count = bytes ? entry.size : entry.components;
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 2)
            TIFFSetField(tiff, entry.tag, uint16_t(std::min<uint32_t>(count, 65535)), values.data());
        else
            TIFFSetField(tiff, entry.tag, count, values.data());
        return;
    }
    const int readCount = TIFFFieldReadCount(field);
    if (readCount == 1 && count >= 1) {
        const double v = exifNumber(entry, 0, order);
        if (type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE)
            TIFFSetField(tiff, entry.tag, v);
        else if (type == TIFF_LONG || type == TIFF_SLONG)
            TIFFSetField(tiff, entry.tag, uint32_t(qint64(v)));
        else
            TIFFSetField(tiff, entry.tag, int(v));
    } else if (readCount > 1 && count == uint32_t(readCount)) {
        TIFFSetField(tiff, entry.tag, values.data());
    }
}

void setBlobField(TIFF *tiff, uint32_t tag, const QByteArray &bytes)
{
    const TIFFField *field = TIFFFieldWithTag(tiff, tag);
    if (!field || bytes.isEmpty())
        return;
    // IPTC is declared as LONG by some libtiff versions: pad to whole values.
    const int size = std::max(1, TIFFFieldSetGetSize(field));
    QByteArray padded = bytes;
    if (padded.size() % size)
        padded.append(QByteArray(size - padded.size() % size, '\0'));
    const uint32_t count = uint32_t(padded.size() / size);
    if (TIFFFieldSetGetCountSize(field) == 2)
        TIFFSetField(tiff, tag, uint16_t(std::min<uint32_t>(count, 65535)), padded.constData());
    else
        TIFFSetField(tiff, tag, count, padded.constData());
}

} // namespace

void ReadTiffMetadata(TIFF *tiff, const QByteArray &data, IOParams &params)
{
    uint64_t exifOffset = 0;
    if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset) && exifOffset)
        params.Exif = copyExifDirectory(data, exifOffset);
    params.Iptc = blobField(tiff, kIptcTag);
    params.Xmp = blobField(tiff, TIFFTAG_XMLPACKET);
    params.TiffImageDescription = textField(tiff, TIFFTAG_IMAGEDESCRIPTION);
    params.TiffDocumentName = textField(tiff, TIFFTAG_DOCUMENTNAME);
}

uint64_t WriteTiffExifDirectory(TIFF *tiff, const QByteArray &exif)
{
    if (exif.isEmpty())
        return 0;
    ExifData *exifData = exif_data_new();
    if (!exifData)
        return 0;
    // libexif would otherwise add and change entries while loading.
    exif_data_unset_option(exifData, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    const QByteArray withHeader = QByteArrayLiteral("Exif\0\0") + exif;
    exif_data_load_data(exifData, reinterpret_cast<const unsigned char *>(withHeader.constData()),
                        unsigned(withHeader.size()));
    const ExifContent *content = exifData->ifd[EXIF_IFD_EXIF];
    uint64_t offset = 0;
    if (content && content->count > 0 && TIFFCreateEXIFDirectory(tiff) == 0) {
        const ExifByteOrder order = exif_data_get_byte_order(exifData);
        for (unsigned i = 0; i < content->count; ++i)
            setExifField(tiff, *content->entries[i], order);
        if (!TIFFWriteCustomDirectory(tiff, &offset))
            offset = 0;
        // Back to an empty image directory for the page itself.
        TIFFFreeDirectory(tiff);
        TIFFCreateDirectory(tiff);
    }
    exif_data_unref(exifData);
    return offset;
}

void SetTiffMetadataFields(TIFF *tiff, const IOParams &params, uint64_t exifOffset)
{
    if (exifOffset)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    setBlobField(tiff, kIptcTag, params.Iptc);
    setBlobField(tiff, TIFFTAG_XMLPACKET, params.Xmp);
    if (!params.TiffImageDescription.isEmpty())
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, params.TiffImageDescription.toUtf8().constData());
    if (!params.TiffDocumentName.isEmpty())
        TIFFSetField(tiff, TIFFTAG_DOCUMENTNAME, params.TiffDocumentName.toUtf8().constData());
}
