/*
 * Applies the option record of the chosen output format to a WorkImage just before it is saved: it
 * converts or flattens the bitmap and fills the matching section of Params.
 * PrepareFormatParameters picks the record's alternative and calls the file's other helpers. Where
 * a format takes both, alpha is flattened onto white before ApplyColorMode, so any palette
 * reduction sees the flattened colours. ApplyColorMode keeps BitsPerSample and SamplesPerPixel in
 * step with the bitmap it produces. Writers later read those two fields to choose a stored depth.
 */
#include "imaging/io/OutputPreparation.h"

#include "imaging/io/CodecRegistry.h"
#include "imaging/proc/ColorReduction.h"

#include <array>

namespace {

// Opaque white, the backdrop that transparent pixels are blended onto for formats without alpha.
constexpr QRgb kWhite = 0xffffffff;

void mergeAlphaOntoWhite(WorkImage &image)
{
    // The bitmap is replaced by the result of RemoveAlpha, with white passed as the colour to
    // merge onto.
    image.Bitmap = RemoveAlpha(image.Bitmap, true, kWhite);
}

// Both depth fields are set together so that writers never see one value from the old bitmap and
// one from the new.
void setDepth(WorkImage &image, int bits, int samples)
{
    image.Params.BitsPerSample = bits;
    image.Params.SamplesPerPixel = samples;
}

// IPTC and EXIF are decided separately, and dropping EXIF also clears XMP and the TIFF texts
// through StripMetadata. Keeping EXIF sets UpdateExifThumbnail.
void applyMetadataChoices(WorkImage &image, bool keepExif, bool keepIptc)
{
    if (!keepIptc)
        image.Params.Iptc.clear();
    if (keepExif)
        image.Params.UpdateExifThumbnail = true;
    else
        StripMetadata(image);
}

} // namespace

QString GetFormatExt(quint8 Format)
{
    // The file type of each format code, in the codes' order; its codec names the output.
    static const std::array<ImageFileType, 10> types = {
        ImageFileType::Jpeg, ImageFileType::Bmp, ImageFileType::Png, ImageFileType::Pdf, ImageFileType::Tga,
        ImageFileType::Tiff, ImageFileType::Gif, ImageFileType::Psd, ImageFileType::Pcx, ImageFileType::Ico,
    };
    // Codes 10 to 255 fall outside the table and give an empty string rather than an out-of-range
    // read.
    if (Format >= types.size())
        return QString();
    // The first entry of the codec's written extensions is taken as the canonical one, so the
    // codec's list order decides the result.
    return QString::fromLatin1(CodecForType(types[Format])->extensions().written.front());
}

// Only these four fields are cleared. IPTC is not touched, which is why applyMetadataChoices
// clears it on its own.
void StripMetadata(WorkImage &image)
{
    image.Params.Exif.clear();
    image.Params.Xmp.clear();
    image.Params.TiffDocumentName.clear();
    image.Params.TiffImageDescription.clear();
}

void ApplyColorMode(WorkImage &image, qint32 code, ColorModeColumn column)
{
    // Without alpha, the codes map as follows: 0 gives 24-bit colour (8 bits x 3), 1 a 256-colour
    // palette (8 x 1), 2 a 16-colour palette (4 x 1), and 3 two colours (1 x 1). BitsPerSample 4
    // is what lets a writer store a 16-colour palette as 4 bits.
    if (column == ColorModeColumn::WithoutAlpha) {
        switch (code) {
        case 0:
            image.Bitmap = ConvertTo24Bit(image.Bitmap);
            setDepth(image, 8, 3);
            break;
        case 1:
            image.Bitmap = ConvertToPalette(image.Bitmap, 256);
            setDepth(image, 8, 1);
            break;
        case 2:
            image.Bitmap = ConvertToPalette(image.Bitmap, 16);
            setDepth(image, 4, 1);
            break;
        case 3:
            image.Bitmap = ConvertToPalette(image.Bitmap, 2);
            setDepth(image, 1, 1);
            break;
        default:
            break;
        }
        return;
    }
    // With alpha, the codes are shifted by one: 0 keeps colour with alpha (an opaque alpha is
    // attached, 8 x 4), 1 drops to 24-bit, and 2 uses a 256-colour palette.
    switch (code) {
    case 0:
        image.Bitmap = AttachOpaqueAlpha(image.Bitmap);
        setDepth(image, 8, 4);
        break;
    case 1:
        image.Bitmap = ConvertTo24Bit(image.Bitmap);
        setDepth(image, 8, 3);
        break;
    case 2:
        image.Bitmap = ConvertToPalette(image.Bitmap, 256);
        setDepth(image, 8, 1);
        break;
    default:
        break;
    }
}

// Sizes is a bit set with one bit per standard side.
IcoWriteParams IconEntries(const TIcoFormatInfo &info, QSize size)
{
    static const std::array<std::pair<quint8, int>, 7> bySize = {{
        {icoSize256, 256}, {icoSize128, 128}, {icoSize64, 64}, {icoSize48, 48},
        {icoSize32, 32},   {icoSize24, 24},   {icoSize16, 16},
    }};
    // Computed here rather than written back into the job's record, which stays as the caller made it.
    quint8 sizes = info.Sizes;
    // When sizes come from the image, 16 is always present and each larger size is added if either
    // side reaches it. For example, a 100 x 40 picture gets 64, 48, 32, 24 and 16.
    if (info.SizesFromImage) {
        sizes = icoSize16;
        for (const auto &[bit, side] : bySize)
            if (bit != icoSize16 && (size.width() >= side || size.height() >= side))
                sizes |= bit;
    }
    IcoWriteParams entries;
    std::size_t used = 0;
    // The 32-bit pass runs first, so once the entry table is full it is the 8-bit copies that get
    // dropped.
    for (const int bitCount : {32, 8}) {
        // Without AddPalettized only the 32-bit pass runs.
        if (bitCount == 8 && !info.AddPalettized)
            break;
        for (const auto &[bit, side] : bySize) {
            // bySize is ordered from large to small, so the entries come out largest first. The
            // check on used keeps the writes within the fixed capacity of entries.Sizes.
            if ((sizes & bit) && used < entries.Sizes.size()) {
                entries.Sizes[used] = QSize(side, side);
                entries.BitCount[used] = bitCount;
                ++used;
            }
        }
    }
    return entries;
}

void PrepareFormatParameters(WorkImage &image, const TFormatInfo *formatInfo)
{
    if (!formatInfo)
        return;
    IOParams &p = image.Params;
    // The case is chosen by FormatOf, and each branch reads its own variant alternative with
    // std::get. std::get throws std::bad_variant_access if the record holds a different
    // alternative.
    switch (FormatOf(*formatInfo)) {
    case ifJpg: {
        const auto &r = std::get<TJpgFormatInfo>(*formatInfo);
        // JPEG has no alpha, so the bitmap is flattened before the metadata choices are applied.
        mergeAlphaOntoWhite(image);
        p.Jpeg.Quality = r.Quality;
        p.Jpeg.Smooth = r.Smooth;
        p.Jpeg.OptimalHuffman = r.OptimalHuffman;
        p.Jpeg.Progressive = r.Progressive;
        // JPEG ignores the colour-mode column and is written as the encoder receives it.
        applyMetadataChoices(image, r.KeepExif, r.KeepIptc);
        break;
    }
    case ifBmp: {
        const auto &r = std::get<TBmpFormatInfo>(*formatInfo);
        mergeAlphaOntoWhite(image);
        p.Bmp.Compression = r.Compression;
        ApplyColorMode(image, r.ColorMode, ColorModeColumn::WithoutAlpha);
        break;
    }
    case ifPng: {
        const auto &r = std::get<TPngFormatInfo>(*formatInfo);
        p.Png.Interlaced = r.Interlaced;
        p.Png.Compression = r.Compression;
        p.Png.Filter = r.Filter;
        ApplyColorMode(image, r.ColorMode, ColorModeColumn::WithAlpha);
        break;
    }
    case ifPdf: {
        const auto &r = std::get<TPdfFormatInfo>(*formatInfo);
        mergeAlphaOntoWhite(image);
        p.Pdf.PaperWidth = r.PageW;
        p.Pdf.PaperHeight = r.pageH;
        p.Pdf.Compression = r.Compression;
        p.Pdf.Title = r.Title;
        p.Pdf.Author = r.Author;
        p.Pdf.Subject = r.Subject;
        p.Pdf.Keywords = r.KeyWords;
        p.Pdf.Creator = r.Creator;
        p.Pdf.Producer = r.Producer;
        break;
    }
    case ifTga: {
        const auto &r = std::get<TTgaFormatInfo>(*formatInfo);
        // Any positive Compression value turns on TGA compression; the record's exact number is
        // not kept.
        p.Tga.Compressed = r.Compression > 0;
        ApplyColorMode(image, r.ColorMode, ColorModeColumn::WithAlpha);
        break;
    }
    case ifTiff: {
        const auto &r = std::get<TTiffFormatInfo>(*formatInfo);
        mergeAlphaOntoWhite(image);
        p.Tiff.Compression = r.Compression;
        // Only the quality setting that belongs to the chosen TIFF compression is copied. The
        // other setting keeps whatever value Params already held.
        if (r.Compression == tiffJpeg)
            p.Tiff.JpegQuality = r.JpegQuality;
        else if (r.Compression == tiffZip)
            p.Tiff.ZipCompression = r.ZipLevel;
        ApplyColorMode(image, r.ColorMode, ColorModeColumn::WithoutAlpha);
        applyMetadataChoices(image, r.KeepExif, r.KeepIptc);
        break;
    }
    case ifGif: {
        const auto &r = std::get<TGifFormatInfo>(*formatInfo);
        // The GIF frame disposal is fixed rather than taken from the record, and GIF gets no
        // colour-mode conversion here.
        p.Gif.Action = gifRestorePrevious;
        p.Gif.DelayTime = r.DelayTime;
        p.Gif.Interlaced = r.Interlaced;
        break;
    }
    // PSD has no options, so the bitmap and Params are left as they are.
    case ifPsd:
        break;
    case ifPcx: {
        const auto &r = std::get<TPcxFormatInfo>(*formatInfo);
        mergeAlphaOntoWhite(image);
        p.Pcx.Compression = r.Compression;
        ApplyColorMode(image, r.ColorMode, ColorModeColumn::WithoutAlpha);
        break;
    }
    case ifIco:
        // ICO keeps its alpha and is not flattened. The entry table depends on the current bitmap
        // size, so any resizing must happen before this call.
        p.Ico = IconEntries(std::get<TIcoFormatInfo>(*formatInfo), image.Bitmap.size());
        break;
    }
}
