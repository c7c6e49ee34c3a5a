#include "imaging/io/CodecRegistry.h"

#include "imaging/io/Codecs.h"

#include <algorithm>

namespace {

bool isListed(std::span<const char *const> names, const QString &name)
{
    return std::any_of(names.begin(), names.end(), [&](const char *listed) { return name == QLatin1String(listed); });
}

// Only ASCII letters fold: the listed names are ASCII, and Unicode lowering would turn other
// characters into ASCII letters too (the Kelvin sign into "k").
QString asciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

// The extension of a name's last part (after "/", "\\" or ":"), in ASCII lower case; empty for none.
QString nameExtension(const QString &FileName)
{
    qsizetype nameStart = 0;
    for (qsizetype i = FileName.size() - 1; i >= 0; --i) {
        const QChar c = FileName.at(i);
        if (c == u'/' || c == u'\\' || c == u':') {
            nameStart = i + 1;
            break;
        }
    }
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return dot >= nameStart ? asciiLower(FileName.mid(dot + 1)) : QString();
}

} // namespace

QList<const ImageCodec *> AllCodecs()
{
    // Detection tries the codecs in this order. JPEG, PNG and GIF, told by their first bytes
    // alone, come first; camera RAW stands before TIFF, which would claim the RAW files that have
    // a TIFF header; the formats told only by a plausible header (PNM, PCX and TGA, which has no
    // signature at all) come after every format with one; the fallback takes what is left.
    static const QList<const ImageCodec *> table = {
        &JpegCodec(), &PngCodec(), &GifCodec(), &RawCodec(), &TiffCodec(), &PsdCodec(), &WebPCodec(),
        &PdfCodec(),  &BmpCodec(), &IcoCodec(), &PnmCodec(), &PcxCodec(), &TgaCodec(), &FallbackCodec(),
    };
    return table;
}

ImageFileType DetectImageFileType(const QByteArray &data)
{
    return DetectImageFileType(data, data);
}

SignatureWindow DetectionWindow()
{
    static const SignatureWindow window = [] {
        SignatureWindow widest;
        for (const ImageCodec *codec : AllCodecs())
            for (const FileSignature &signature : codec->signatures()) {
                widest.head = std::max(widest.head, signature.headBytes);
                widest.tail = std::max(widest.tail, signature.tailBytes);
            }
        return widest;
    }();
    return window;
}

ImageFileType DetectImageFileType(QByteArrayView head, QByteArrayView tail)
{
    for (const ImageCodec *codec : AllCodecs())
        for (const FileSignature &signature : codec->signatures())
            if (signature.claims(head, tail))
                return signature.type;
    return ImageFileType::Unknown;
}

const ImageCodec *CodecForType(ImageFileType type)
{
    for (const ImageCodec *codec : AllCodecs()) {
        const auto signatures = codec->signatures();
        if (std::any_of(signatures.begin(), signatures.end(), [type](const FileSignature &s) { return s.type == type; }))
            return codec;
    }
    return nullptr;
}

const ImageCodec *WriterForExtension(const QString &extension)
{
    const QString name = extension.toLower();
    for (const ImageCodec *codec : AllCodecs())
        if (isListed(codec->extensions().written, name))
            return codec;
    return nullptr;
}

bool CodecScansFile(const ImageCodec &codec, const QString &FileName)
{
    const QString extension = nameExtension(FileName);
    return !extension.isEmpty() && isListed(codec.extensions().scanned, extension);
}

bool IsSupportedImageFile(const QString &FileName)
{
    // The name is taken apart once: a folder scan asks this of every file.
    const QString extension = nameExtension(FileName);
    if (extension.isEmpty())
        return false;
    const QList<const ImageCodec *> codecs = AllCodecs();
    return std::any_of(codecs.begin(), codecs.end(),
                       [&](const ImageCodec *codec) { return isListed(codec->extensions().scanned, extension); });
}
