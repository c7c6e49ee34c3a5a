#include "imaging/io/tiff/TiffMetadata.h"

#include "imaging/io/ByteReader.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kIptcTag = 33723;
constexpr uint16_t kExifIfdTag = 34665;
constexpr uint16_t kGpsIfdTag = 34853;
// Tags of an EXIF directory that point at other directories of the file; a copied block cannot
// keep them.
constexpr uint16_t kInteroperabilityIfdTag = 40965;
constexpr uint16_t kLongType = 4;
constexpr quint32 kHeaderSize = 8;
constexpr quint32 kEntrySize = 12;

// The tags of a page's own directory that travel with its EXIF: who made the picture, with what
// and when. The tags that describe the stored pixels (size, samples, strips, compression,
// orientation, resolution) belong to whichever file is written, which sets its own.
constexpr std::array<uint16_t, 8> kDescriptiveTags = {
    TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,   TIFFTAG_MODEL,        TIFFTAG_SOFTWARE,
    TIFFTAG_DATETIME,         TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT,
};

bool isDescriptive(quint16 tag)
{
    return std::find(kDescriptiveTags.begin(), kDescriptiveTags.end(), tag) != kDescriptiveTags.end();
}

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

// Writes 16 and 32-bit values in the byte order of the file the directories came from, so that
// entry values can be copied unchanged.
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

struct Entry {
    quint16 tag, type;
    quint32 count;
    QByteArray value;
};
using Directory = std::vector<Entry>;

// The entries of the file's directory at offset that keep accepts, each with its value; entries
// whose values lie outside the file are left out.
Directory readDirectory(const QByteArray &data, bool bigEndian, quint64 offset, bool (*keep)(quint16 tag))
{
    ByteReader reader(data);
    auto u16 = [&] { return bigEndian ? reader.u16be() : reader.u16le(); };
    auto u32 = [&] { return bigEndian ? reader.u32be() : reader.u32le(); };
    Directory entries;
    if (offset == 0 || !reader.seek(qint64(offset)))
        return entries;
    const int count = u16();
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
        if (value && valueSize > 0 && keep(entry.tag)) {
            entry.value = QByteArray(reinterpret_cast<const char *>(value), int(valueSize));
            entries.push_back(std::move(entry));
        }
        reader.seek(next);
    }
    return entries;
}

// The bytes a directory takes: its count, entries and next-directory offset, then the values
// too large for an entry, each padded to a word boundary.
quint32 directorySize(const Directory &entries)
{
    quint32 size = 2 + quint32(entries.size()) * kEntrySize + 4;
    for (const Entry &entry : entries) {
        if (entry.value.size() > 4)
            size += quint32(entry.value.size() + entry.value.size() % 2);
    }
    return size;
}

void appendDirectory(QByteArray &block, bool bigEndian, const Directory &entries)
{
    OrderedWriter out{block, bigEndian};
    const quint32 dataOffset = quint32(block.size()) + 2 + quint32(entries.size()) * kEntrySize + 4;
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
}

Entry pointerEntry(quint16 tag, quint32 offset, bool bigEndian)
{
    Entry entry{tag, kLongType, 1, {}};
    OrderedWriter{entry.value, bigEndian}.u32(offset);
    return entry;
}

// A stand-alone EXIF block: a TIFF structure whose main directory holds the descriptive tags
// and points at the copies of the EXIF and GPS directories that follow it.
QByteArray exifBlock(bool bigEndian, Directory main, const Directory &exif, const Directory &gps)
{
    if (main.empty() && exif.empty() && gps.empty())
        return {};
    // The pointers fit in their entries: the main directory's size does not depend on their values.
    quint32 next = kHeaderSize + directorySize(main) + kEntrySize * quint32(!exif.empty() + !gps.empty());
    if (!exif.empty()) {
        main.push_back(pointerEntry(kExifIfdTag, next, bigEndian));
        next += directorySize(exif);
    }
    if (!gps.empty())
        main.push_back(pointerEntry(kGpsIfdTag, next, bigEndian));
    std::stable_sort(main.begin(), main.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });

    QByteArray block;
    block.append(bigEndian ? "MM\0*" : "II*\0", 4);
    OrderedWriter{block, bigEndian}.u32(kHeaderSize);
    appendDirectory(block, bigEndian, main);
    if (!exif.empty())
        appendDirectory(block, bigEndian, exif);
    if (!gps.empty())
        appendDirectory(block, bigEndian, gps);
    return block;
}

// The EXIF block of the current directory: its descriptive tags and copies of its EXIF and GPS
// directories.
QByteArray exifBlockOf(TIFF *tiff, const QByteArray &data)
{
    if (data.size() < 8 || data[2] == 43 || data[3] == 43) // BigTIFF directories have other sizes
        return {};
    const bool bigEndian = data.startsWith("MM");
    const auto subDirectory = [&](uint32_t tag, bool (*keep)(quint16)) {
        uint64_t offset = 0;
        return TIFFGetField(tiff, tag, &offset) ? readDirectory(data, bigEndian, offset, keep) : Directory();
    };
    return exifBlock(bigEndian, readDirectory(data, bigEndian, TIFFCurrentDirOffset(tiff), isDescriptive),
                     subDirectory(TIFFTAG_EXIFIFD, [](quint16 tag) { return tag != kInteroperabilityIfdTag; }),
                     subDirectory(TIFFTAG_GPSIFD, [](quint16) { return true; }));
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

// ---- Writing the EXIF block -------------------------------------------------------------------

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

// Sets one EXIF entry on the directory under construction; entries libtiff does not know there,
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

struct ExifDataDeleter {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};
using LoadedExif = std::unique_ptr<ExifData, ExifDataDeleter>;

// The block as libexif reads it; null when empty.
LoadedExif loadExif(const QByteArray &exif)
{
    if (exif.isEmpty())
        return nullptr;
    LoadedExif data(exif_data_new());
    if (!data)
        return nullptr;
    // libexif would otherwise add and change entries while loading, and drop the tags it does not
    // know (HostComputer among them); libtiff decides what it can store.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    const QByteArray withHeader = QByteArrayLiteral("Exif\0\0") + exif;
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(withHeader.constData()),
                        unsigned(withHeader.size()));
    return data;
}

// Writes the entries of content as the custom directory create starts, and leaves the handle on
// an empty image directory again. Returns the directory's offset, 0 when none was written.
uint64_t writeCustomDirectory(TIFF *tiff, const ExifContent *content, ExifByteOrder order, int (*create)(TIFF *))
{
    if (!content || content->count == 0 || create(tiff) != 0)
        return 0;
    for (unsigned i = 0; i < content->count; ++i)
        setExifField(tiff, *content->entries[i], order);
    uint64_t offset = 0;
    if (!TIFFWriteCustomDirectory(tiff, &offset))
        offset = 0;
    TIFFFreeDirectory(tiff);
    TIFFCreateDirectory(tiff);
    return offset;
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
    params.Exif = exifBlockOf(tiff, data);
    params.Iptc = blobField(tiff, kIptcTag);
    params.Xmp = blobField(tiff, TIFFTAG_XMLPACKET);
    params.TiffImageDescription = textField(tiff, TIFFTAG_IMAGEDESCRIPTION);
    params.TiffDocumentName = textField(tiff, TIFFTAG_DOCUMENTNAME);
}

TiffExifDirectories WriteTiffExifDirectories(TIFF *tiff, const QByteArray &exif)
{
    const LoadedExif data = loadExif(exif);
    if (!data)
        return {};
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    return {writeCustomDirectory(tiff, data->ifd[EXIF_IFD_EXIF], order, TIFFCreateEXIFDirectory),
            writeCustomDirectory(tiff, data->ifd[EXIF_IFD_GPS], order, TIFFCreateGPSDirectory)};
}

void SetTiffMetadataFields(TIFF *tiff, const IOParams &params, const QByteArray &exif,
                           const TiffExifDirectories &directories)
{
    if (const LoadedExif data = loadExif(exif)) {
        const ExifByteOrder order = exif_data_get_byte_order(data.get());
        const ExifContent *main = data->ifd[EXIF_IFD_0];
        for (unsigned i = 0; main && i < main->count; ++i) {
            if (isDescriptive(main->entries[i]->tag))
                setExifField(tiff, *main->entries[i], order);
        }
    }
    if (directories.exif)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, directories.exif);
    if (directories.gps)
        TIFFSetField(tiff, TIFFTAG_GPSIFD, directories.gps);
    setBlobField(tiff, kIptcTag, params.Iptc);
    setBlobField(tiff, TIFFTAG_XMLPACKET, params.Xmp);
    if (!params.TiffImageDescription.isEmpty())
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, params.TiffImageDescription.toUtf8().constData());
    if (!params.TiffDocumentName.isEmpty())
        TIFFSetField(tiff, TIFFTAG_DOCUMENTNAME, params.TiffDocumentName.toUtf8().constData());
}
