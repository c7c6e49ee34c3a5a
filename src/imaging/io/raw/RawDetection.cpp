#include "imaging/io/ByteReader.h"
#include "imaging/io/Codecs.h"

#include <libraw/libraw.h>

#include <memory>

namespace {

// RAW containers that announce themselves by a signature of their own.
bool hasRawSignature(QByteArrayView data)
{
    return HasBytesAt(data, 6, "HEAPCCDR", 8)                // Canon CRW
           || HasBytesAt(data, 4, "ftypcrx ", 8)             // Canon CR3
           || HasBytesAt(data, 0, "FUJIFILMCCD-RAW", 15)     // Fujifilm RAF
           || HasBytesAt(data, 0, "\0MRM", 4)                // Minolta MRW
           || HasBytesAt(data, 0, "FOVb", 4)                 // Sigma X3F
           || HasBytesAt(data, 0, "IIU\0", 4)                // Panasonic RW2
           || HasBytesAt(data, 0, "IIRO", 4)                 // Olympus ORF
           || HasBytesAt(data, 0, "IIRS", 4)                 // Olympus ORF
           || HasBytesAt(data, 0, "MMOR", 4)                 // Olympus ORF
           || HasBytesAt(data, 0, "ARRI\x12\x34\x56\x78", 8) // ARRIRAW
           || HasBytesAt(data, 0, "NOKIARAW", 8)             // Nokia
           || HasBytesAt(data, 25, "ARECOYK", 7);            // Kyocera
}

// What IFD0 of a TIFF-headed file says: the DNG version tag settles it; a camera maker's name
// makes it worth asking LibRaw.
struct Ifd0Facts {
    bool dng = false;
    bool make = false;
};

Ifd0Facts readIfd0(QByteArrayView data, bool littleEndian)
{
    Ifd0Facts facts;
    ByteReader r(data);
    r.seek(4);
    const quint32 offset = littleEndian ? r.u32le() : r.u32be();
    if (r.failed() || !r.seek(offset))
        return facts;
    const quint16 count = littleEndian ? r.u16le() : r.u16be();
    for (int i = 0; i < count && !r.failed(); ++i) {
        const quint16 tag = littleEndian ? r.u16le() : r.u16be();
        r.skip(10);
        facts.dng |= tag == 50706;
        facts.make |= tag == 271;
    }
    return facts;
}

// LibRaw's own identification: parses headers only, no pixel data.
bool libRawIdentifies(QByteArrayView data)
{
    try {
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK | LIBRAW_OPIONS_NO_MEMERR_CALLBACK);
        return raw->open_buffer(const_cast<char *>(data.data()), std::size_t(data.size())) == LIBRAW_SUCCESS;
    } catch (...) {
        return false;
    }
}

} // namespace

bool IsCameraRawData(QByteArrayView data)
{
    if (hasRawSignature(data))
        return true;
    const bool littleEndian = HasBytesAt(data, 0, "II*\0", 4);
    if (!littleEndian && !HasBytesAt(data, 0, "MM\0*", 4))
        return false; // JPEG, PNG, GIF, BMP, BigTIFF and everything else
    if (HasBytesAt(data, 8, "CR", 2)       // Canon CR2
        || HasBytesAt(data, 8, "IIII", 4)) // Phase One IIQ
        return true;
    const Ifd0Facts facts = readIfd0(data, littleEndian);
    if (facts.dng)
        return true;
    return facts.make && libRawIdentifies(data);
}
