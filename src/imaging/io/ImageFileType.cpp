/*
 * Maps each file type to the display name used in messages, such as a codec's "Writing ... files
 * is not supported" failure.
 */
#include "imaging/io/ImageFileType.h"

const char *ImageFileTypeName(ImageFileType type)
{
    switch (type) {
    case ImageFileType::Unknown: return "unknown";
    case ImageFileType::Jpeg: return "JPEG";
    case ImageFileType::Png: return "PNG";
    case ImageFileType::Gif: return "GIF";
    case ImageFileType::Tiff: return "TIFF";
    case ImageFileType::Bmp: return "BMP";
    case ImageFileType::Tga: return "TGA";
    case ImageFileType::Pcx: return "PCX";
    case ImageFileType::Ico: return "ICO";
    case ImageFileType::Cur: return "CUR";
    case ImageFileType::Psd: return "PSD";
    case ImageFileType::WebP: return "WebP";
    case ImageFileType::Pnm: return "PNM";
    case ImageFileType::CameraRaw: return "camera RAW";
    case ImageFileType::Pdf: return "PDF";
    case ImageFileType::Other: return "other";
    }
    // Every enumerator returns inside the switch, so this line is reached only for a value outside
    // them, such as one cast from an integer; it keeps the function from ending without a return.
    return "unknown";
}
