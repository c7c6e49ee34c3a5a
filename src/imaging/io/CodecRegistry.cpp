#include "imaging/io/CodecRegistry.h"

#include "imaging/io/ByteReader.h"
#include "imaging/io/Codecs.h"

namespace {

bool startsWith(const QByteArray &data, const char *magic, qsizetype length, qsizetype offset = 0)
{
    return data.size() >= offset + length && std::memcmp(data.constData() + offset, magic, std::size_t(length)) == 0;
}

bool looksLikeBmp(const QByteArray &data)
{
    if (startsWith(data, "BA", 2)) // OS/2 bitmap array
        return data.size() >= 14;
    if (!startsWith(data, "BM", 2) || data.size() < 18)
        return false;
    ByteReader r(data);
    r.seek(14);
    const quint32 headerSize = r.u32le();
    return headerSize >= 12 && headerSize <= 256;
}

bool looksLikeIcon(const QByteArray &data, quint16 kind)
{
    if (data.size() < 6)
        return false;
    ByteReader r(data);
    return r.u16le() == 0 && r.u16le() == kind && r.u16le() > 0;
}

bool looksLikePcx(const QByteArray &data)
{
    if (data.size() < 128)
        return false;
    const auto *h = reinterpret_cast<const quint8 *>(data.constData());
    const quint8 version = h[1], encoding = h[2], bits = h[3];
    return h[0] == 0x0A && (version == 0 || (version >= 2 && version <= 5)) && encoding <= 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

bool looksLikePnm(const QByteArray &data)
{
    return data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
           (data[2] == ' ' || data[2] == '\n' || data[2] == '\r' || data[2] == '\t');
}

// TGA has no signature: accept a header whose every field has a legal value.
bool looksLikeTga(const QByteArray &data)
{
    if (data.size() < 18)
        return false;
    static const char footer[] = "TRUEVISION-XFILE.";
    if (data.size() >= 26 && startsWith(data, footer, 17, data.size() - 18))
        return true;
    ByteReader r(data);
    r.skip(1);
    const quint8 mapType = r.u8();
    const quint8 imageType = r.u8();
    r.skip(2);
    const quint16 mapLength = r.u16le();
    const quint8 mapEntryBits = r.u8();
    r.skip(4);
    const quint16 width = r.u16le();
    const quint16 height = r.u16le();
    const quint8 depth = r.u8();
    const quint8 descriptor = r.u8();
    const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
                        imageType == 11;
    const bool mapOk = mapType == 0 || (mapType == 1 && mapLength > 0 &&
                                        (mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32));
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return typeOk && mapOk && depthOk && width > 0 && height > 0 && (descriptor & 0xC0) == 0 &&
           ((imageType != 1 && imageType != 9) || mapType == 1);
}

} // namespace

ImageFileType DetectImageFileType(const QByteArray &data)
{
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return ImageFileType::Jpeg;
    if (startsWith(data, "\x89PNG\r\n\x1A\n", 8))
        return ImageFileType::Png;
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return ImageFileType::Gif;
    if (IsCameraRawData(data))
        return ImageFileType::CameraRaw;
    if (startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4) || startsWith(data, "II+\0", 4) ||
        startsWith(data, "MM\0+", 4))
        return ImageFileType::Tiff;
    if (startsWith(data, "8BPS", 4))
        return ImageFileType::Psd;
    if (startsWith(data, "RIFF", 4) && startsWith(data, "WEBP", 4, 8))
        return ImageFileType::WebP;
    if (startsWith(data, "%PDF", 4))
        return ImageFileType::Pdf;
    if (looksLikeBmp(data))
        return ImageFileType::Bmp;
    if (looksLikeIcon(data, 1))
        return ImageFileType::Ico;
    if (looksLikeIcon(data, 2))
        return ImageFileType::Cur;
    if (looksLikePnm(data))
        return ImageFileType::Pnm;
    if (looksLikePcx(data))
        return ImageFileType::Pcx;
    if (looksLikeTga(data))
        return ImageFileType::Tga;
    return data.isEmpty() ? ImageFileType::Unknown : ImageFileType::Other;
}

QList<const ImageCodec *> AllCodecs()
{
    return {&JpegCodec(), &PngCodec(), &GifCodec(), &TiffCodec(), &BmpCodec(),  &TgaCodec(),      &PcxCodec(),
            &IcoCodec(),  &PsdCodec(), &WebPCodec(), &PnmCodec(), &RawCodec(), &PdfCodec(), &FallbackCodec()};
}

const ImageCodec *CodecForType(ImageFileType type)
{
    switch (type) {
    case ImageFileType::Jpeg: return &JpegCodec();
    case ImageFileType::Png: return &PngCodec();
    case ImageFileType::Gif: return &GifCodec();
    case ImageFileType::Tiff: return &TiffCodec();
    case ImageFileType::Bmp: return &BmpCodec();
    case ImageFileType::Tga: return &TgaCodec();
    case ImageFileType::Pcx: return &PcxCodec();
    case ImageFileType::Ico:
    case ImageFileType::Cur: return &IcoCodec();
    case ImageFileType::Psd: return &PsdCodec();
    case ImageFileType::WebP: return &WebPCodec();
    case ImageFileType::Pnm: return &PnmCodec();
    case ImageFileType::CameraRaw: return &RawCodec();
    case ImageFileType::Pdf: return &PdfCodec();
    case ImageFileType::Other: return &FallbackCodec();
    case ImageFileType::Unknown: break;
    }
    return nullptr;
}

const ImageCodec *WriterForExtension(const QString &extension)
{
    const QString ext = extension.toLower();
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe")
        return &JpegCodec();
    if (ext == u"png")
        return &PngCodec();
    if (ext == u"gif")
        return &GifCodec();
    if (ext == u"tif" || ext == u"tiff")
        return &TiffCodec();
    if (ext == u"bmp")
        return &BmpCodec();
    if (ext == u"tga")
        return &TgaCodec();
    if (ext == u"pcx")
        return &PcxCodec();
    if (ext == u"ico")
        return &IcoCodec();
    if (ext == u"psd")
        return &PsdCodec();
    if (ext == u"pdf")
        return &PdfCodec();
    return nullptr;
}
