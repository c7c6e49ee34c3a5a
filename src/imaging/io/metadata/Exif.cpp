// Rewrites an EXIF block for a saved picture with libexif.
#include "imaging/io/metadata/Exif.h"

#include "imaging/io/jpeg/JpegEncoder.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

namespace {

// libexif's loader wants data that starts with this prefix, and its saver writes it. The prefix is
// therefore added before loading and stripped after saving.
const QByteArray kExifPrefix("Exif\0\0", 6); // what libexif's load expects and its save writes
constexpr QSize kThumbnailBox(160, 120);
constexpr int kThumbnailQuality = 80;

// These deleters let unique_ptr release the libexif references on every return path.
struct ExifDataDeleter {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};
struct ExifMemDeleter {
    void operator()(ExifMem *mem) const { exif_mem_unref(mem); }
};

// Only a bare TIFF structure is parsed; a block that still carries the Exif prefix is refused
// here.
bool looksLikeTiff(const QByteArray &exif)
{
    return exif.startsWith(QByteArray("II*\0", 4)) || exif.startsWith(QByteArray("MM\0*", 4));
}

bool hasEntries(const ExifData *data)
{
    // ExifData holds one ExifContent per IFD. A load that leaves every IFD without entries is
    // treated as unparseable.
    for (const ExifContent *ifd : data->ifd) {
        if (ifd && ifd->count > 0)
            return true;
    }
    return false;
}

void setOrientationUpright(ExifData *data, ExifByteOrder order)
{
    // Only an existing SHORT Orientation entry in IFD0 is rewritten; a missing or differently
    // typed tag is left alone.
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
        exif_set_short(entry->data, order, 1);
}

// Writes value into the tag of the EXIF sub-directory, as SHORT when the existing entry is one
// and the value fits, else as a new LONG entry.
void setDimension(ExifData *data, ExifMem *mem, ExifTag tag, int value, ExifByteOrder order)
{
    ExifContent *ifd = data->ifd[EXIF_IFD_EXIF];
    ExifEntry *entry = exif_content_get_entry(ifd, tag);
    // A single SHORT entry is updated in place when the value fits 16 bits. A width of 4000 fits,
    // while 70000 falls through and replaces the entry with a new LONG one.
    if (entry && entry->components == 1 && entry->format == EXIF_FORMAT_SHORT && value <= 0xFFFF && entry->size >= 2) {
        exif_set_short(entry->data, order, ExifShort(value));
        return;
    }
    if (entry && entry->components == 1 && entry->format == EXIF_FORMAT_LONG && entry->size >= 4) {
        exif_set_long(entry->data, order, ExifLong(value));
        return;
    }
    // Any other shape of existing entry is removed first, so the IFD never holds the tag twice.
    if (entry)
        exif_content_remove_entry(ifd, entry);
    ExifEntry *fresh = exif_entry_new_mem(mem);
    // Four bytes hold one LONG value.
    unsigned char *bytes = static_cast<unsigned char *>(exif_mem_alloc(mem, 4));
    // If either allocation fails, whatever did succeed is released and the tag stays absent.
    if (!fresh || !bytes) {
        exif_mem_free(mem, bytes);
        if (fresh)
            exif_entry_unref(fresh);
        return;
    }
    fresh->tag = tag;
    fresh->format = EXIF_FORMAT_LONG;
    fresh->components = 1;
    fresh->data = bytes;
    fresh->size = 4;
    exif_set_long(fresh->data, order, ExifLong(value));
    exif_content_add_entry(ifd, fresh);
    // The directory now lists the entry, and the reference from exif_entry_new_mem is released.
    exif_entry_unref(fresh);
}

QByteArray thumbnailOf(const QImage &image)
{
    // Images within 160 x 120 are encoded at their own size. Larger ones are scaled to fit with
    // their aspect ratio kept: 4000 x 3000 becomes 160 x 120 and 3000 x 4000 becomes 90 x 120.
    const QImage small = image.width() > kThumbnailBox.width() || image.height() > kThumbnailBox.height()
                             ? image.scaled(kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : image;
    return EncodeJpegBytes(small, kThumbnailQuality);
}

void replaceThumbnail(ExifData *data, ExifMem *mem, const QImage &image)
{
    // data->data and data->size are the embedded thumbnail in ExifData; a block without one gets
    // none added.
    if (!data->data || data->size == 0)
        return; // only an existing thumbnail is replaced
    const QByteArray thumbnail = thumbnailOf(image);
    if (thumbnail.isEmpty())
        return;
    // The new bytes come from the same ExifMem, and the old thumbnail is freed only after the
    // allocation succeeds. A failed allocation therefore keeps the old thumbnail.
    auto *bytes = static_cast<unsigned char *>(exif_mem_alloc(mem, ExifLong(thumbnail.size())));
    if (!bytes)
        return;
    std::memcpy(bytes, thumbnail.constData(), std::size_t(thumbnail.size()));
    exif_mem_free(mem, data->data);
    data->data = bytes;
    data->size = unsigned(thumbnail.size());
}

} // namespace

QByteArray ExifForSavedImage(const QByteArray &exif, const QImage &image, bool refreshThumbnail)
{
    if (!looksLikeTiff(exif) || image.isNull())
        return {};
    // Declared before data, mem is destroyed after it. The ExifData is built on this allocator, so
    // the entries and thumbnail allocated below through mem belong to the same allocator.
    const std::unique_ptr<ExifMem, ExifMemDeleter> mem(exif_mem_new_default());
    if (!mem)
        return {};
    const std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new_mem(mem.get()));
    if (!data)
        return {};
    // Without these, libexif adds the tags it thinks mandatory, drops the ones it does not know
    // and moves maker notes, which cameras' own software then misreads.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);

    const QByteArray loadable = kExifPrefix + exif;
    // The return value is not checked; hasEntries below decides whether anything usable was
    // loaded.
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(loadable.constData()), unsigned(loadable.size()));
    if (!hasEntries(data.get()))
        return {};

    // Every value below is written in the block's own byte order, matching the entries left
    // untouched.
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    setOrientationUpright(data.get(), order);
    setDimension(data.get(), mem.get(), EXIF_TAG_PIXEL_X_DIMENSION, image.width(), order);
    setDimension(data.get(), mem.get(), EXIF_TAG_PIXEL_Y_DIMENSION, image.height(), order);
    if (refreshThumbnail)
        replaceThumbnail(data.get(), mem.get(), image);

    unsigned char *saved = nullptr;
    unsigned int savedSize = 0;
    // saved is allocated by libexif and freed through mem below whether or not its contents are
    // used.
    exif_data_save_data(data.get(), &saved, &savedSize);
    QByteArray out;
    // Output no longer than the prefix, or without it, leaves the result empty.
    if (saved && savedSize > unsigned(kExifPrefix.size())) {
        const QByteArray bytes(reinterpret_cast<const char *>(saved), qsizetype(savedSize));
        if (bytes.startsWith(kExifPrefix))
            out = bytes.mid(kExifPrefix.size());
    }
    exif_mem_free(mem.get(), saved);
    return out;
}
