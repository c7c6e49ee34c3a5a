/*
 * Loads take two steps. detectOpenFile reads only the detection window's head and tail to pick a
 * type, then ReadSourceFile reads the whole file. LoadIntoWorkImage then decodes into a fresh
 * image that replaces the caller's only when the decode delivers a picture. Saves pick a codec by
 * extension, write through an AtomicFile, and commit only after a write that succeeded and was not
 * aborted.
 */
#include "imaging/io/ImageIO.h"

#include "imaging/io/CodecRegistry.h"
#include "util/AtomicFile.h"
#include "util/FileSystem.h"
#include "util/ReadOnlyFile.h"

#include <cerrno>

namespace {

// The dot must come after the last slash with at least one character between them. So
// "dir.v2/name" and "/x/.cfg" give no extension, while "/a/b.JPG" gives "JPG" with its case kept.
QString extensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.mid(dot + 1) : QString();
}

IOResult cannotCreate(const AtomicFile &file)
{
    return IOResult::cannotCreate(file.errorText());
}

IOResult writeFailed(const AtomicFile &file)
{
    // A commit can fail while creating the target as well as while writing. Only the former is
    // reported as CannotCreate, which the engine shows with its own message.
    return file.error() == AtomicFile::Error::CannotCreate ? cannotCreate(file) : IOResult::failed(file.errorText());
}

} // namespace

namespace {

// Refuses what no codec claims after reading only the first and last bytes detection looks at,
// so a large file that is no picture costs no more than those. `head` keeps the first bytes.
IOResult detectOpenFile(const ReadOnlyFile &file, QByteArray &head, ImageFileType &type)
{
    type = ImageFileType::Unknown;
    if (!file.isOpen())
        return IOResult::cannotOpen(SystemErrorText(errno));
    // The size is checked before any byte is read, so an oversized file is refused at no reading
    // cost.
    if (file.size() > kMaxSourceFileSize)
        return IOResult::cannotOpen(SystemErrorText(EFBIG));
    const SignatureWindow window = DetectionWindow();
    QByteArray tail;
    // The tail read starts at the size minus the tail window, clamped to 0. For example, a
    // 100-byte file with a 26-byte tail window reads bytes 74 to 99, and a file shorter than the
    // window gives a tail that starts at byte 0.
    if (!file.readAt(0, window.head, head) ||
        !file.readAt(qMax<qint64>(0, file.size() - window.tail), window.tail, tail))
        return IOResult::cannotOpen(SystemErrorText(errno));
    // The read at offset 0 succeeded, so an empty head means the file itself is empty.
    if (head.isEmpty())
        return IOResult::cannotOpen(QStringLiteral("The file is empty"));
    type = DetectImageFileType(head, tail);
    if (type == ImageFileType::Unknown)
        return IOResult::cannotOpen(QStringLiteral("Unknown file format"));
    return IOResult::success();
}

} // namespace

IOResult ReadSourceFile(const QString &path, QByteArray &data, ImageFileType *type)
{
    data.clear();
    const ReadOnlyFile file(path);
    ImageFileType detected = ImageFileType::Unknown;
    IOResult result = detectOpenFile(file, data, detected);
    if (!result.ok()) {
        // Detection may already have put the head into data; clearing it means every failure
        // leaves data empty.
        data.clear();
        return result;
    }
    if (!file.readOn(data, kMaxSourceFileSize))
        return IOResult::cannotOpen(SystemErrorText(errno));
    // type is set only when the whole file was read.
    if (type)
        *type = detected;
    return result;
}

IOResult DetectFileType(const QString &path, ImageFileType &type)
{
    QByteArray head;
    // Only the detection window is read, and the head is thrown away.
    return detectOpenFile(ReadOnlyFile(path), head, type);
}

IOResult CountImages(const QString &path, int &count)
{
    count = 0;
    QByteArray data;
    ImageFileType type = ImageFileType::Unknown;
    IOResult result = ReadSourceFile(path, data, &type);
    if (!result.ok())
        return result;
    return CodecForType(type)->imageCount(data, count);
}

IOResult LoadImageFile(const QString &path, const ReadOptions &options, WorkImage &image, IOContext &context)
{
    QByteArray data;
    // The type found here is not passed on. LoadImageData detects the type again from the bytes,
    // which also serves data that never came from a file.
    IOResult result = ReadSourceFile(path, data);
    if (!result.ok())
        return result;
    return LoadImageData(data, options, image, context);
}

IOResult LoadImageData(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context)
{
    const ImageFileType type = DetectImageFileType(data);
    const ImageCodec *codec = CodecForType(type);
    if (!codec)
        return IOResult::cannotOpen(QStringLiteral("Unknown file format"));
    return LoadIntoWorkImage(type, image, [&](WorkImage &loaded) { return codec->read(data, options, loaded, context); });
}

IOResult LoadIntoWorkImage(ImageFileType type, WorkImage &image, const std::function<IOResult(WorkImage &)> &decode)
{
    // Keep the caller's write parameters, start every load-side field afresh.
    WorkImage loaded;
    // Copying and then resetting keeps the write parameters while returning the load-side fields
    // to their defaults. So a codec that never sets DpiX leaves it at 0 rather than at the
    // previous image's value.
    loaded.Params = image.Params;
    ResetLoadedInfo(loaded.Params);
    IOResult result = decode(loaded);
    if (!result.ok())
        return result;
    // A decode that returns Ok without a bitmap becomes Failed, so image is never replaced by an
    // empty picture.
    if (loaded.Bitmap.isNull())
        return IOResult::failed(QStringLiteral("The reader delivered no picture"));
    // The type is stamped after the decode, so it overrides whatever the codec put there.
    loaded.Params.FileType = type;
    image = std::move(loaded);
    return result;
}

IOResult SaveImageFile(const QString &path, const WorkImage &image, IOContext &context)
{
    const ImageCodec *codec = WriterForExtension(extensionOf(path));
    // A codec that only reads is refused here, before any file is created.
    if (!codec || !codec->canWrite())
        return IOResult::failed(QStringLiteral("No writer for the extension of %1").arg(path));
    if (image.Bitmap.isNull())
        return IOResult::failed(QStringLiteral("There is no picture to save"));
    AtomicFile file(path);
    if (!file.open())
        return cannotCreate(file);
    FileSink sink(file.handle());
    IOResult result = codec->write(image, sink, context);
    if (!result.ok())
        return result; // the destructor drops the partial file
    // A writer may return Ok after the callback asked to stop. The flag is checked again so that
    // an aborted save is never committed.
    if (context.aborting())
        return IOResult::aborted();
    if (!file.commit())
        return writeFailed(file);
    return result;
}

struct DocumentFile::Parts {
    // Sink and writer are built only after the file opens. Members are destroyed in reverse order
    // (writer, then sink, then file), so neither outlives what it writes into.
    explicit Parts(const QString &path) : file(path) {}
    AtomicFile file;
    std::unique_ptr<FileSink> sink;
    std::unique_ptr<DocumentWriter> writer;
};

DocumentFile::DocumentFile() = default;
DocumentFile::~DocumentFile() = default;

IOResult DocumentFile::create(const QString &path, const IOParams &params, std::unique_ptr<DocumentFile> &document)
{
    // document stays null on every failure. On an error return, created is destroyed and takes its
    // uncommitted file with it.
    document.reset();
    const ImageCodec *codec = WriterForExtension(extensionOf(path));
    if (!codec)
        return IOResult::failed(QStringLiteral("No writer for the extension of %1").arg(path));
    std::unique_ptr<DocumentFile> created(new DocumentFile);
    created->parts_ = std::make_unique<Parts>(path);
    Parts &parts = *created->parts_;
    if (!parts.file.open())
        return cannotCreate(parts.file);
    parts.sink = std::make_unique<FileSink>(parts.file.handle());
    parts.writer = codec->createDocument(*parts.sink, params);
    if (!parts.writer)
        return IOResult::failed(QStringLiteral("%1 files do not hold several pages").arg(QLatin1String(ImageFileTypeName(codec->type()))));
    document = std::move(created);
    return IOResult::success();
}

IOResult DocumentFile::addPage(const WorkImage &image, IOContext &context)
{
    // pages_ counts only the pages the writer accepted.
    IOResult result = parts_->writer->addPage(image, context);
    if (result.ok())
        ++pages_;
    return result;
}

IOResult DocumentFile::finish(IOContext &context, const QString &path)
{
    // A failed finish returns before the commit, so the named file is left untouched.
    IOResult result = parts_->writer->finish(context);
    if (!result.ok())
        return result;
    // An empty path keeps the target given to create; any other path moves the commit there.
    if (!path.isEmpty())
        parts_->file.setTargetPath(path);
    if (!parts_->file.commit())
        return writeFailed(parts_->file);
    return result;
}
