#pragma once

// The kinds of file the readers tell apart by content. Other is anything the fallback reader
// (ImageMagick) may still read; Unknown is what nothing recognises.
enum class ImageFileType {
    Unknown,
    Jpeg,
    Png,
    Gif,
    Tiff,
    Bmp,
    Tga,
    Pcx,
    Ico,
    Cur,
    Psd,
    WebP,
    Pnm,
    CameraRaw,
    Pdf,
    Other,
};

const char *ImageFileTypeName(ImageFileType type);
