#include "imagelist/ThumbnailExif.h"

#include "imaging/io/metadata/Exif.h"

#include <libexif/exif-data.h>

#include <memory>

namespace {

const QByteArray kExifHeader("Exif\0\0", 6);

struct ExifDataDeleter {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};

int bigEndian16(const QByteArray &data, qsizetype at)
{
    return (quint8(data[at]) << 8) | quint8(data[at + 1]);
}

// Start-of-frame markers carry the picture's size; C4 (Huffman tables), C8 (reserved) and
// CC (arithmetic conditioning) share the range but are not frames.
bool isFrameHeader(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The EXIF block (TIFF structure, prefix kept for libexif) and the frame size, from the markers
// before the first scan.
void readHeaderMarkers(const QByteArray &file, QByteArray &exif, QSize &size)
{
    qsizetype at = 2; // past the start-of-image marker
    while (at + 4 <= file.size() && size.isEmpty()) {
        if (quint8(file[at]) != 0xFF)
            return; // not a marker where one must be: damaged, leave it to the decoder
        const int marker = quint8(file[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // markers without a segment
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return; // the image data starts: every header marker has been seen
        const int length = bigEndian16(file, at + 2);
        const qsizetype segment = at + 4;
        const qsizetype end = at + 2 + length;
        if (length < 2 || end > file.size())
            return;
        if (marker == 0xE1 && exif.isEmpty() && file.mid(segment, kExifHeader.size()) == kExifHeader)
            exif = file.mid(segment, end - segment);
        else if (isFrameHeader(marker) && length >= 7)
            size = QSize(bigEndian16(file, segment + 3), bigEndian16(file, segment + 1));
        at = end;
    }
}

} // namespace

bool FindEmbeddedThumbnail(const QByteArray &file, EmbeddedThumbnail &found)
{
    if (!file.startsWith("\xFF\xD8"))
        return false;
    QByteArray exif;
    QSize size;
    readHeaderMarkers(file, exif, size);
    if (exif.isEmpty() || size.isEmpty())
        return false;
    const std::unique_ptr<ExifData, ExifDataDeleter> data(
        exif_data_new_from_data(reinterpret_cast<const unsigned char *>(exif.constData()), unsigned(exif.size())));
    if (!data || !data->data || data->size == 0)
        return false;
    found.jpeg = QByteArray(reinterpret_cast<const char *>(data->data), qsizetype(data->size));
    found.pictureSize = size;
    found.orientation = ExifOrientation(exif.mid(kExifHeader.size()));
    return true;
}
