#pragma once

#include "imaging/io/ImageFileType.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <array>

// Per-format write parameters. The engine fills them from the job's format record before a
// save; each writer reads only its own. Defaults are what a save uses when nobody set them.
struct JpegWriteParams {
    int Quality = 80;          // 1..100
    int Smooth = 0;            // libjpeg smoothing factor 0..100
    bool OptimalHuffman = true;
    bool Progressive = false;
};

struct BmpWriteParams {
    int Compression = 0; // 0 none, 1 RLE (RLE8 for 8-bit, RLE4 for 4-bit images; others stay uncompressed)
};

struct PngWriteParams {
    bool Interlaced = false;
    int Compression = 4; // deflate level 0..9
    int Filter = 2;      // 0 none, 1 sub, 2 Paeth
};

// PDF image compression codes.
enum PdfCompression { pdfNone = 0, pdfRunLength = 1, pdfG4 = 2, pdfG3TwoD = 3, pdfJpeg = 4, pdfLzw = 5 };

struct PdfWriteParams {
    int PaperWidth = 595; // points of 1/72 inch
    int PaperHeight = 842;
    int Compression = pdfNone;
    int JpegQuality = 80; // for pdfJpeg
    QString Title, Author, Subject, Keywords, Creator, Producer;
};

struct TgaWriteParams {
    bool Compressed = true;
};

// TIFF compression codes of the job records, not libtiff's.
enum TiffCompression {
    tiffNone = 0,
    tiffCcittRle = 1,
    tiffG3OneD = 2,
    tiffG3TwoD = 3,
    tiffG4 = 4,
    tiffLzw = 5,
    tiffOldJpeg = 6,
    tiffJpeg = 7,
    tiffPackBits = 8,
    tiffZip = 9,
    tiffDeflate = 10,
};

struct TiffWriteParams {
    int Compression = tiffLzw;
    int JpegQuality = 80;
    int ZipCompression = 6;
};

// GIF disposal methods.
enum GifDisposal { gifUnspecified = 0, gifNone = 1, gifRestoreBackground = 2, gifRestorePrevious = 3 };

struct GifWriteParams {
    int Action = gifRestorePrevious; // disposal of each frame written
    int DelayTime = 10;              // hundredths of a second
    bool Interlaced = false;
};

struct PcxWriteParams {
    int Compression = 1; // 0 none, 1 RLE
};

// Icon entries: one per used slot, in order; the first slot with an empty size ends the table.
struct IcoWriteParams {
    std::array<QSize, 16> Sizes{};
    std::array<int, 16> BitCount{};
};

// What a load found out about the file, and the parameters the next save writes with.
struct IOParams {
    // Filled by a load.
    ImageFileType FileType = ImageFileType::Unknown;
    int OriginalWidth = 0; // the picture's size in the file (upright, after EXIF orientation);
    int OriginalHeight = 0; // a shrink-on-load decode leaves these at the full size
    bool ReducedOnLoad = false; // decoded at 1/2, 1/4 or 1/8 of OriginalWidth x OriginalHeight
    int BitsPerSample = 8;  // as stored in the file; set again by the colour modes before a save
    int SamplesPerPixel = 3;
    int ImageCount = 1; // frames of a GIF, pages of a TIFF, 1 otherwise
    int GifDelayTime = 0; // the loaded frame's delay in hundredths, 0 when none

    // Both a load and a save: dots per inch, 0 when unknown (writers then store none or 72).
    double DpiX = 0;
    double DpiY = 0;

    // Metadata: EXIF as a TIFF structure (starting "II*\0" or "MM\0*", no "Exif\0\0" prefix),
    // IPTC as its record stream (datasets starting 0x1C), XMP as its XML packet.
    QByteArray Exif;
    QByteArray Iptc;
    QByteArray Xmp;
    QString TiffDocumentName;
    QString TiffImageDescription;
    // A save with EXIF replaces its thumbnail by one of the image saved and its pixel sizes by
    // the image's.
    bool UpdateExifThumbnail = false;

    JpegWriteParams Jpeg;
    BmpWriteParams Bmp;
    PngWriteParams Png;
    PdfWriteParams Pdf;
    TgaWriteParams Tga;
    TiffWriteParams Tiff;
    GifWriteParams Gif;
    PcxWriteParams Pcx;
    IcoWriteParams Ico;
};

// Clears what a load fills in (file type, sizes, depth, resolution, metadata) and keeps the
// write parameters.
void ResetLoadedInfo(IOParams &params);
// Takes what a load found out from `from`, keeping the write parameters of `into`.
void CopyLoadedInfo(IOParams &into, const IOParams &from);
