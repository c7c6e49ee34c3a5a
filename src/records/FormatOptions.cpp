/*
 * Keeps one fixed table of numeric options per output format; each entry pairs a command-line
 * name, an inclusive range, optional value meanings and help text with a getter and setter for one
 * field of that format's record. FormatOptions picks a table by format, FindFormatOption searches
 * it by name, CheckFormatRecord walks it to validate a record, and rangeText renders a range for
 * help and errors. The tables have static storage, so references and pointers into them stay valid
 * for the whole program.
 */
#include "records/FormatOptions.h"

namespace {

// Accessors of one field of one record type, for the table below.
#define VELMOZ_FIELD(Record, Field)                                                                                     \
    [](const TFormatInfo &r) -> qint32 { return qint32(std::get<Record>(r).Field); },                                  \
        [](TFormatInfo &r, qint32 v) { std::get<Record>(r).Field = decltype(Record::Field)(v); }

const QList<FormatOptionCode> kColorModesWithoutAlpha = {
    {-1, "the picture's own depth"}, {0, "24-bit"}, {1, "256 colours"}, {2, "16 colours"}, {3, "two colours"}};
const QList<FormatOptionCode> kColorModesWithAlpha = {
    {-1, "the picture's own depth"}, {0, "32-bit with alpha"}, {1, "24-bit"}, {2, "256 colours"}};
const QList<FormatOptionCode> kNoneOrRle = {{0, "none"}, {1, "RLE"}};

// VELMOZ_FIELD fills get and set with captureless lambdas: the getter reads the field through
// std::get of the named record type and widens it to qint32, and the setter casts the value back
// to the field's declared type.
const QList<FormatOption> kJpg = {
    {"quality", 1, 100, {}, "JPEG quality", VELMOZ_FIELD(TJpgFormatInfo, Quality)},
    {"smooth", 0, 100, {}, "JPEG smoothing", VELMOZ_FIELD(TJpgFormatInfo, Smooth)},
};
const QList<FormatOption> kBmp = {
    {"color-mode", -1, 3, kColorModesWithoutAlpha, "colours", VELMOZ_FIELD(TBmpFormatInfo, ColorMode)},
    {"compression", 0, 1, kNoneOrRle, "compression", VELMOZ_FIELD(TBmpFormatInfo, Compression)},
};
const QList<FormatOption> kPng = {
    {"color-mode", -1, 2, kColorModesWithAlpha, "colours", VELMOZ_FIELD(TPngFormatInfo, ColorMode)},
    {"compression", 0, 9, {}, "deflate level", VELMOZ_FIELD(TPngFormatInfo, Compression)},
    {"png-filter", 0, 2, {{0, "none"}, {1, "sub"}, {2, "Paeth"}}, "row filter", VELMOZ_FIELD(TPngFormatInfo, Filter)},
};
const QList<FormatOption> kPdf = {
    {"compression", 0, 5, {{0, "none"}, {1, "run-length"}, {2, "G4 fax"}, {3, "G3 fax"}, {4, "JPEG"}, {5, "LZW"}},
     "picture compression", VELMOZ_FIELD(TPdfFormatInfo, Compression)},
};
const QList<FormatOption> kTga = {
    {"color-mode", -1, 2, kColorModesWithAlpha, "colours", VELMOZ_FIELD(TTgaFormatInfo, ColorMode)},
    {"compression", 0, 1, kNoneOrRle, "compression", VELMOZ_FIELD(TTgaFormatInfo, Compression)},
};
const QList<FormatOption> kTiff = {
    {"color-mode", -1, 3, kColorModesWithoutAlpha, "colours", VELMOZ_FIELD(TTiffFormatInfo, ColorMode)},
    {"compression", 0, 10,
     {{0, "none"}, {1, "CCITT RLE"}, {2, "G3 1D"}, {3, "G3 2D"}, {4, "G4"}, {5, "LZW"}, {6, "JPEG"}, {7, "JPEG"},
      {8, "PackBits"}, {9, "ZIP"}, {10, "Deflate"}},
     "compression", VELMOZ_FIELD(TTiffFormatInfo, Compression)},
    {"jpeg-quality", 1, 100, {}, "quality of JPEG compression 7", VELMOZ_FIELD(TTiffFormatInfo, JpegQuality)},
    {"zip-level", 1, 9, {}, "level of ZIP compression 9", VELMOZ_FIELD(TTiffFormatInfo, ZipLevel)},
};
const QList<FormatOption> kGif = {
    {"delay", 0, 65535, {}, "frame delay in hundredths of a second", VELMOZ_FIELD(TGifFormatInfo, DelayTime)},
};
const QList<FormatOption> kPcx = {
    {"color-mode", -1, 3, kColorModesWithoutAlpha, "colours", VELMOZ_FIELD(TPcxFormatInfo, ColorMode)},
    {"compression", 0, 1, kNoneOrRle, "compression", VELMOZ_FIELD(TPcxFormatInfo, Compression)},
};
const QList<FormatOption> kNone;

#undef VELMOZ_FIELD

} // namespace

TFormatInfo DefaultFormatRecord(TImageFormat format)
{
    switch (format) {
    case ifJpg: return TJpgFormatInfo{};
    case ifBmp: return TBmpFormatInfo{};
    case ifPng: return TPngFormatInfo{};
    case ifPdf: return TPdfFormatInfo{};
    case ifTga: return TTgaFormatInfo{};
    case ifTiff: return TTiffFormatInfo{};
    case ifGif: return TGifFormatInfo{};
    case ifPsd: return TPsdFormatInfo{};
    case ifPcx: return TPcxFormatInfo{};
    case ifIco: return TIcoFormatInfo{};
    }
    // Only reached for a value outside the enumerators handled above; it yields a JPEG record.
    return TJpgFormatInfo{};
}

qint32 FormatOption::defaultValue(TImageFormat format) const
{
    // The default is the record type's own initialiser; format must match this option's table,
    // since get reads that record type.
    return get(DefaultFormatRecord(format));
}

QString FormatOption::rangeText() const
{
    // When every value in the inclusive range has a code, only the codes are listed: color-mode -1
    // to 3 has 3 - (-1) + 1 = 5 codes. Widening to qsizetype keeps the subtraction out of qint32
    // overflow.
    if (qsizetype(maximum) - minimum + 1 == codes.size()) {
        QStringList meanings;
        for (const FormatOptionCode &code : codes)
            meanings << QStringLiteral("%1 %2").arg(code.value).arg(QLatin1String(code.meaning));
        return meanings.join(QStringLiteral(", "));
    }
    // Otherwise the range comes first and any codes follow, so a deflate level of 0 to 9 with no
    // codes gives "0 to 9".
    QString text = QStringLiteral("%1 to %2").arg(minimum).arg(maximum);
    for (const FormatOptionCode &code : codes)
        text += QStringLiteral(", %1 %2").arg(code.value).arg(QLatin1String(code.meaning));
    return text;
}

const QList<FormatOption> &FormatOptions(TImageFormat format)
{
    switch (format) {
    case ifJpg: return kJpg;
    case ifBmp: return kBmp;
    case ifPng: return kPng;
    case ifPdf: return kPdf;
    case ifTga: return kTga;
    case ifTiff: return kTiff;
    case ifGif: return kGif;
    case ifPcx: return kPcx;
    case ifPsd:
    case ifIco: return kNone;
    }
    return kNone;
}

const FormatOption *FindFormatOption(TImageFormat format, const QString &name)
{
    // Exact, case-sensitive match; psd and ico always give nullptr.
    for (const FormatOption &option : FormatOptions(format))
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

std::optional<QString> CheckFormatRecord(const TFormatInfo &record)
{
    const TImageFormat format = FormatOf(record);
    for (const FormatOption &option : FormatOptions(format)) {
        const qint32 value = option.get(record);
        // Stops at the first out-of-range option in table order: a JPEG record whose quality is 0
        // gives "option --quality of <format name> takes 1 to 100, not 0". The value fills %4
        // after the three strings fill %1 to %3.
        if (!option.accepts(value))
            return QStringLiteral("option --%1 of %2 takes %3, not %4")
                .arg(QLatin1String(option.name), FormatName(format), option.rangeText())
                .arg(value);
    }
    return std::nullopt;
}

QString FormatName(TImageFormat format)
{
    static const char *const names[] = {"jpg", "bmp", "png", "pdf", "tga", "tif", "gif", "psd", "pcx", "ico"};
    // Indexed by enumerator value, so the array follows the enum order with ifIco last; anything
    // above ifIco gives an empty string.
    return format <= ifIco ? QLatin1String(names[format]) : QString();
}
