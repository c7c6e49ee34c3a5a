/*
 * Reads and writes GIF files. Files are recognised by their GIF87a or GIF89a header. Reads go
 * through a GifCompositor, which builds the requested frame and fills a WorkImage through deliver.
 * Writes always run checkWritable, then GifEncoder start, addFrame and finish, in that order. Each
 * bitmap is turned into a palette image by ToGifPalette first. The one-shot write and the document
 * writer differ only in the flag passed to start, and in how many frames they add.
 */
#include "imaging/io/Codecs.h"

#include "imaging/io/gif/GifCompositor.h"
#include "imaging/io/gif/GifEncoder.h"
#include "imaging/io/gif/GifPalette.h"

namespace {

IOResult checkWritable(const WorkImage &image)
{
    if (image.Bitmap.isNull())
        return IOResult::failed(QStringLiteral("There is no picture to save"));
    // GIF stores the screen and frame sizes in 16-bit fields, so 65535 is the largest side a file
    // can hold.
    if (image.Bitmap.width() > 65535 || image.Bitmap.height() > 65535)
        return IOResult::failed(QStringLiteral("A GIF cannot be %1 x %2 pixels").arg(image.Bitmap.width()).arg(image.Bitmap.height()));
    return IOResult::success();
}

// An animated GIF: every frame keeps its own size at the top left of a logical screen that covers
// the largest of them; viewers loop the animation forever.
class GifDocumentWriter final : public DocumentWriter {
public:
    explicit GifDocumentWriter(ByteSink &sink) : encoder_(sink) {}

    IOResult addPage(const WorkImage &image, IOContext &context) override
    {
        if (IOResult result = checkWritable(image); !result.ok())
            return result;
        // The first page to get here fixes the encoder's size, and true asks for the looping
        // animation. The single-frame write below passes false.
        if (!encoder_.started()) {
            if (IOResult result = encoder_.start(image.Bitmap.size(), true); !result.ok())
                return result;
        }
        IOResult result = encoder_.addFrame(ToGifPalette(image.Bitmap), image.Params.Gif, context);
        // A failed frame after the first keeps the frames already encoded; only the error goes
        // back to the caller.
        if (result.ok())
            ++frames_;
        else if (frames_ == 0)
            encoder_.discard(); // the next frame starts the file afresh, with its own size
        return result;
    }

    IOResult finish(IOContext &) override
    {
        // Without this check, a document whose every page failed would produce no file, or an
        // empty one.
        if (frames_ == 0)
            return IOResult::failed(QStringLiteral("The animated GIF has no frames"));
        return encoder_.finish();
    }

private:
    GifEncoder encoder_;
    int frames_ = 0;
};

// The shown frame and what the file says of it, as a load delivers them.
void deliver(const GifComposite &composite, WorkImage &image)
{
    // The canvas is a copy of the composite, not its frame rectangle, so the original size is the
    // canvas size.
    image.Bitmap = composite.Canvas;
    IOParams &params = image.Params;
    params.OriginalWidth = composite.Canvas.width();
    params.OriginalHeight = composite.Canvas.height();
    params.BitsPerSample = composite.ColorBits;
    params.SamplesPerPixel = 1;
    params.ImageCount = composite.FrameCount;
    params.GifDelayTime = composite.DelayTime;
    params.Xmp = composite.Xmp;
}

IOResult readFrame(GifCompositor &compositor, int index, WorkImage &image, IOContext &context)
{
    GifComposite composite;
    // On failure the image is left as it was; deliver runs only for a good composite.
    IOResult result = compositor.composite(index, context, composite);
    if (result.ok())
        deliver(composite, image);
    return result;
}

// The frames of an animation in turn, on a canvas kept from one frame to the next.
class GifFrames final : public FrameReader {
public:
    explicit GifFrames(QByteArray data) : compositor_(std::move(data)) {}

    IOResult count(int &count) override { return compositor_.frameCount(count); }
    IOResult read(const ReadOptions &options, WorkImage &image, IOContext &context) override
    {
        // The same compositor serves every call, so later frames can build on the canvas left by
        // earlier ones.
        return readFrame(compositor_, options.ImageIndex, image, context);
    }

private:
    GifCompositor compositor_;
};

bool isGif(QByteArrayView head, QByteArrayView)
{
    // Both header versions are six bytes long, which matches the head length in kSignatures.
    return HasBytesAt(head, 0, "GIF87a", 6) || HasBytesAt(head, 0, "GIF89a", 6);
}

constexpr FileSignature kSignatures[] = {{ImageFileType::Gif, 6, 0, isGif}};
constexpr const char *kScanned[] = {"gif"};
constexpr const char *kWritten[] = {"gif"};

class GifCodecImpl final : public ImageCodec {
public:
    std::span<const FileSignature> signatures() const override { return kSignatures; }
    CodecExtensions extensions() const override { return {kScanned, kWritten}; }

    // Counting works on the raw data and needs no compositor.
    IOResult imageCount(const QByteArray &data, int &count) const override { return CountGifFrames(data, count); }

    IOResult read(const QByteArray &data, const ReadOptions &options, WorkImage &image, IOContext &context) const override
    {
        // A fresh compositor per call builds the requested frame from the data alone, with no
        // canvas from earlier reads.
        GifCompositor compositor(data);
        return readFrame(compositor, options.ImageIndex, image, context);
    }

    std::unique_ptr<FrameReader> openFrames(QByteArray data) const override
    {
        return std::make_unique<GifFrames>(std::move(data));
    }

    bool canWrite() const override { return true; }

    // A single frame: no loop extension.
    IOResult write(const WorkImage &image, ByteSink &sink, IOContext &context) const override
    {
        if (IOResult result = checkWritable(image); !result.ok())
            return result;
        GifEncoder encoder(sink);
        if (IOResult result = encoder.start(image.Bitmap.size(), false); !result.ok())
            return result;
        if (IOResult result = encoder.addFrame(ToGifPalette(image.Bitmap), image.Params.Gif, context); !result.ok())
            return result;
        return encoder.finish();
    }

    std::unique_ptr<DocumentWriter> createDocument(ByteSink &sink, const IOParams &) const override
    {
        return std::make_unique<GifDocumentWriter>(sink);
    }
};

} // namespace

const ImageCodec &GifCodec()
{
    // A function-local static gives one shared codec, created on first use and safe to initialise
    // from any thread.
    static const GifCodecImpl codec;
    return codec;
}
