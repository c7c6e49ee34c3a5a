/*
 * Parses velmoz-batch arguments into BatchOptions in one pass, then checks the rules that join
 * options. Simple options go straight into the struct and step options go to StepOptionParser.
 * Settings of a format's record are only gathered in FormatSettings during the loop, because -f
 * may come after them; they are applied once the format is final. The order is: the loop, the
 * usage checks, steps.finish, applyTo, then the suffix default. Any failure returns nothing, with
 * the message set either through the ArgumentParser, which holds `error`, or directly.
 */
#include "cli/BatchOptions.h"

#include "cli/ArgumentParser.h"
#include "cli/StepOptions.h"
#include "records/FormatOptions.h"
#include "records/PdfPageSizes.h"

#include <QRegularExpression>

#include <array>

namespace {

// Takes one to six digits on each side of x or X: "800x600" gives 800 and 600. "0x600" matches the
// pattern but returns false after writing both values.
bool parseSize(const QString &text, int &width, int &height)
{
    static const QRegularExpression size(QStringLiteral("^(\\d{1,6})[xX](\\d{1,6})$"));
    const auto match = size.match(text);
    if (!match.hasMatch())
        return false;
    width = match.captured(1).toInt();
    height = match.captured(2).toInt();
    return width > 0 && height > 0;
}

bool parseIconSizes(const QString &text, TIcoFormatInfo &ico)
{
    // "auto" sets SizesFromImage and leaves Sizes as they were.
    if (text == u"auto") {
        ico.SizesFromImage = true;
        return true;
    }
    static const QMap<int, quint8> bits = {{256, icoSize256}, {128, icoSize128}, {64, icoSize64}, {48, icoSize48},
                                           {32, icoSize32},   {24, icoSize24},   {16, icoSize16}};
    quint8 sizes = 0;
    // Each comma-separated part, trimmed, must be one of the seven sides; "16, 32" ORs two bits. A
    // repeated side changes nothing, and an empty part fails to parse and rejects the whole text.
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const int side = part.trimmed().toInt(&ok);
        if (!ok || !bits.contains(side))
            return false;
        sizes |= bits.value(side);
    }
    ico.SizesFromImage = false;
    ico.Sizes = sizes;
    return sizes != 0;
}

// True when the name is a numeric option of some format's record.
bool isFormatOption(const QString &name)
{
    // The name is tried against each format from ifJpg to ifIco. It counts as a format option when
    // any of them knows it, so it can be recognised before -f is seen.
    for (int format = ifJpg; format <= ifIco; ++format)
        if (FindFormatOption(TImageFormat(format), name))
            return true;
    return false;
}

// Applies a setting to the record when it is one of the given record types; false when the
// format has no such setting.
template <class... Records, class Set>
bool setWhenRecordIs(TFormatInfo &record, Set &&set)
{
    // The fold over || tries the listed types in order and stops at the first one the variant
    // holds. For example, with <TPngFormatInfo, TGifFormatInfo> and a GIF record, the PNG test
    // fails and the GIF one sets Interlaced.
    return (... || [&] {
        Records *r = std::get_if<Records>(&record);
        if (r)
            set(*r);
        return r != nullptr;
    }());
}

// The settings of the format's record asked on the command line, applied once the format is known.
struct FormatSettings {
    // Kept as text, because the allowed range depends on the format that is only known after
    // parsing.
    QList<std::pair<QString, QString>> numbers; // option name without dashes, and its text
    bool progressive = false;
    bool interlace = false;
    // Unset means the format's default is kept. The last of --keep-x and --strip-x given decides
    // the value.
    std::optional<bool> keepExif, keepIptc;
    std::optional<QSize> page;
    std::optional<TIcoFormatInfo> icon;

    // Fills the record of `format`; false with the message when an option is out of its range or
    // does not belong to the format.
    bool applyTo(TImageFormat format, TFormatInfo &record, QString &error) const;
};

bool FormatSettings::applyTo(TImageFormat format, TFormatInfo &record, QString &error) const
{
    // The record starts from the format's defaults, so only options given on the command line
    // change it.
    record = DefaultFormatRecord(format);
    const QString formatName = FormatName(format);
    const auto notFor = [&](const QString &option) {
        error = QStringLiteral("option %1 does not apply to -f %2").arg(option, formatName);
        return false;
    };
    for (const auto &[name, text] : numbers) {
        // Each name is looked up again for the chosen format. An option that belongs only to
        // another format ends here as "does not apply".
        const FormatOption *option = FindFormatOption(format, name);
        if (!option)
            return notFor(QStringLiteral("--") + name);
        int value = 0;
        // Both the integer parse and the option's own range must pass, and the message quotes the
        // range and the text as typed.
        if (!ParseInteger(text, value) || !option->accepts(value)) {
            error = QStringLiteral("option --%1 of %2 takes %3, not \"%4\"").arg(name, formatName, option->rangeText(), text);
            return false;
        }
        option->set(record, value);
    }
    // A flag that was not given skips the check; a flag given for the wrong format fails, such as
    // --progressive with -f png.
    if (progressive && !setWhenRecordIs<TJpgFormatInfo>(record, [](auto &r) { r.Progressive = true; }))
        return notFor(QStringLiteral("--progressive"));
    if (interlace && !setWhenRecordIs<TPngFormatInfo, TGifFormatInfo>(record, [](auto &r) { r.Interlaced = true; }))
        return notFor(QStringLiteral("--interlace"));
    if (keepExif && !setWhenRecordIs<TJpgFormatInfo, TTiffFormatInfo>(record, [&](auto &r) { r.KeepExif = *keepExif; }))
        return notFor(*keepExif ? QStringLiteral("--keep-exif") : QStringLiteral("--strip-exif"));
    if (keepIptc && !setWhenRecordIs<TJpgFormatInfo, TTiffFormatInfo>(record, [&](auto &r) { r.KeepIptc = *keepIptc; }))
        return notFor(*keepIptc ? QStringLiteral("--keep-iptc") : QStringLiteral("--strip-iptc"));
    if (page && !setWhenRecordIs<TPdfFormatInfo>(record, [&](auto &r) {
            r.PageW = page->width();
            r.pageH = page->height();
        }))
        return notFor(QStringLiteral("--page-size"));
    // The whole icon record is replaced, SizesFromImage included.
    if (icon && !setWhenRecordIs<TIcoFormatInfo>(record, [&](auto &r) { r = *icon; }))
        return notFor(QStringLiteral("--ico-sizes"));
    return true;
}

} // namespace

std::optional<BatchOptions> ParseBatchOptions(const QStringList &arguments, QString &error)
{
    BatchOptions o;
    ArgumentParser p(arguments, error);
    StepOptionParser steps;
    // Both jpg and jpeg, and both tif and tiff, name the same format.
    static const QMap<QString, TImageFormat> formats = {
        {QStringLiteral("jpg"), ifJpg}, {QStringLiteral("jpeg"), ifJpg}, {QStringLiteral("bmp"), ifBmp},
        {QStringLiteral("png"), ifPng}, {QStringLiteral("pdf"), ifPdf},  {QStringLiteral("tga"), ifTga},
        {QStringLiteral("tif"), ifTiff}, {QStringLiteral("tiff"), ifTiff}, {QStringLiteral("gif"), ifGif},
        {QStringLiteral("psd"), ifPsd}, {QStringLiteral("pcx"), ifPcx},  {QStringLiteral("ico"), ifIco}};
    static const QMap<QString, quint8> rules = {{QStringLiteral("fit"), rrFit}, {QStringLiteral("stretch"), rrStretch},
                                                {QStringLiteral("pad"), rrFitAndPad}, {QStringLiteral("fill"), rrFillAndCrop}};
    static const QMap<QString, quint8> units = {{QStringLiteral("px"), ruPixels}, {QStringLiteral("in"), ruInches},
                                                {QStringLiteral("mm"), ruMillimetres}};
    static const QMap<QString, quint8> modes = {{QStringLiteral("always"), rmAlways}, {QStringLiteral("enlarge"), rmOnlyEnlarge},
                                                {QStringLiteral("shrink"), rmOnlyShrink}};
    static const QMap<QString, qint32> filters = {{QStringLiteral("nearest"), rfNearest}, {QStringLiteral("bilinear"), rfBilinear},
                                                  {QStringLiteral("bicubic"), rfBicubic}};
    // The suffix names map to indices 0 to 9, and 0 is no suffix.
    static const QMap<QString, qint32> suffixes = {
        {QStringLiteral("none"), 0},  {QStringLiteral("counter"), 1}, {QStringLiteral("date"), 2}, {QStringLiteral("year"), 3},
        {QStringLiteral("month"), 4}, {QStringLiteral("day"), 5},     {QStringLiteral("time"), 6}, {QStringLiteral("hour"), 7},
        {QStringLiteral("minute"), 8}, {QStringLiteral("second"), 9}};
    static const QMap<QString, TConflictAnswer> conflicts = {
        {QStringLiteral("rename"), caRename}, {QStringLiteral("overwrite"), caOverwrite},
        {QStringLiteral("skip"), caSkip},     {QStringLiteral("cancel"), caCancel}};
    // True means the run is cancelled when the size guard asks.
    static const QMap<QString, bool> guards = {{QStringLiteral("continue"), false}, {QStringLiteral("cancel"), true}};

    FormatSettings settings;
    // Scratch value for --percent, copied into the optional after parsing.
    int number = 0;
    while (!p.atEnd()) {
        const QString arg = p.next();
        QString text;
        bool ok = true;
        if (arg == u"-h" || arg == u"--help") {
            o.help = true;
        } else if (arg == u"-o" || arg == u"--output") {
            ok = p.value(arg, o.outputFolder);
        } else if (arg == u"-f" || arg == u"--format") {
            ok = p.choice(arg, formats, o.format);
        } else if (arg == u"--size") {
            int w = 0, h = 0;
            // The message is set through p.fail only when a value was read but did not have the
            // WIDTHxHEIGHT shape.
            ok = p.value(arg, text) && (parseSize(text, w, h) || p.fail(QStringLiteral("option --size takes WIDTHxHEIGHT, not \"%1\"").arg(text)));
            if (ok)
                o.box = QSize(w, h);
        } else if (arg == u"--percent") {
            ok = p.integer(arg, 1, 10000, number);
            o.percent = number;
        } else if (arg == u"--rule") {
            ok = p.choice(arg, rules, o.rule);
        } else if (arg == u"--unit") {
            ok = p.choice(arg, units, o.unit);
        } else if (arg == u"--resolution") {
            ok = p.integer(arg, 1, 100000, o.resolution);
        } else if (arg == u"--switch") {
            o.switchBox = true;
        } else if (arg == u"--mode") {
            ok = p.choice(arg, modes, o.mode);
        } else if (arg == u"--filter") {
            ok = p.choice(arg, filters, o.filter);
        } else if (arg == u"--background") {
            ok = p.value(arg, text) && (ParseRgbColor(text, o.background) || p.fail(QStringLiteral("option --background takes RRGGBB, not \"%1\"").arg(text)));
        } else if (arg.startsWith(QStringLiteral("--")) && isFormatOption(arg.mid(2))) {
            ok = p.value(arg, text);
            settings.numbers.append({arg.mid(2), text});
        } else if (arg == u"--progressive") {
            settings.progressive = true;
        } else if (arg == u"--interlace") {
            settings.interlace = true;
        } else if (arg == u"--page-size") {
            int w = 0, h = 0;
            ok = p.value(arg, text);
            bool isIndex = false;
            const int index = text.toInt(&isIndex);
            // A whole number inside the table selects a preset: "3" takes entry 3 of pdfPageSizes.
            // Otherwise the text must be WIDTHxHEIGHT in points, so a number outside the table
            // fails.
            if (ok && isIndex && index >= 0 && index < int(pdfPageSizes.size()))
                settings.page = QSize(pdfPageSizes[std::size_t(index)].width, pdfPageSizes[std::size_t(index)].height);
            else if (ok && parseSize(text, w, h))
                settings.page = QSize(w, h);
            else if (ok)
                ok = p.fail(QStringLiteral("option --page-size takes an index 0 to 12 or WIDTHxHEIGHT in points, not \"%1\"").arg(text));
        } else if (arg == u"--ico-sizes") {
            TIcoFormatInfo icon;
            ok = p.value(arg, text) && (parseIconSizes(text, icon) ||
                                        p.fail(QStringLiteral("option --ico-sizes takes \"auto\" or sizes among 16,24,32,48,64,128,256, not \"%1\"").arg(text)));
            settings.icon = icon;
        } else if (arg == u"--keep-exif" || arg == u"--strip-exif") {
            settings.keepExif = arg == u"--keep-exif";
        } else if (arg == u"--keep-iptc" || arg == u"--strip-iptc") {
            settings.keepIptc = arg == u"--keep-iptc";
        } else if (arg == u"--one-document") {
            // An empty document name is rejected here, because an empty name elsewhere means
            // one-document mode is off.
            ok = p.value(arg, o.documentName) &&
                 (!o.documentName.isEmpty() || p.fail(QStringLiteral("option --one-document needs a name")));
        } else if (arg == u"--name") {
            ok = p.value(arg, text);
            // The prefix is 0 for the original name and 1 for text. "text:" followed by nothing is
            // accepted and gives an empty nameText.
            if (ok && text == u"original") {
                o.prefix = 0;
            } else if (ok && text.startsWith(QStringLiteral("text:"))) {
                o.prefix = 1;
                o.nameText = text.mid(5);
            } else if (ok) {
                ok = p.fail(QStringLiteral("option --name takes \"original\" or \"text:TEXT\", not \"%1\"").arg(text));
            }
        } else if (arg == u"--suffix") {
            ok = p.choice(arg, suffixes, o.suffix);
        } else if (arg == u"--on-conflict") {
            ok = p.choice(arg, conflicts, o.onConflict);
        } else if (arg == u"--size-guard") {
            ok = p.choice(arg, guards, o.cancelOnLargeOutput);
        } else if (arg == u"-r" || arg == u"--recursive") {
            o.recursive = true;
        } else if (arg == u"-q" || arg == u"--quiet") {
            o.quiet = true;
        } else if (arg == u"--no-shrink-on-load") {
            o.shrinkOnLoad = false;
        } else if (const auto step = steps.parse(arg, p); step != StepOptionParser::NotAStepOption) {
            ok = step == StepOptionParser::Taken;
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            ok = p.fail(QStringLiteral("unknown option %1").arg(arg));
        } else {
            o.sources << arg;
        }
        if (!ok)
            return std::nullopt;
    }
    // Help returns before every check, so -h works without -o or sources.
    if (o.help)
        return o;
    const auto usage = [&error](const char *message) {
        error = QString::fromLatin1(message);
        return std::optional<BatchOptions>();
    };
    // The checks run in order and the first one that fails gives the message.
    if (o.outputFolder.isEmpty())
        return usage("no output folder: give one with -o");
    if (o.sources.isEmpty())
        return usage("no source files or folders given");
    if (o.box && o.percent)
        return usage("--size and --percent exclude each other");
    if (!o.documentName.isEmpty() && o.format != ifPdf && o.format != ifTiff && o.format != ifGif)
        return usage("--one-document needs -f pdf, tif or gif");
    // A resolution of -1, the default, means --resolution was not given.
    if (o.unit != ruPixels && o.resolution <= 0)
        return usage("--unit in or mm needs --resolution");
    // The step options are checked as a whole only after the loop, and a failure leaves its
    // message in `error`.
    const std::optional<StepOptions> asked = steps.finish(error);
    if (!asked)
        return std::nullopt;
    o.steps = *asked;

    // Applied only now, because -f may come after the format's options. Without -f the format is
    // jpg.
    if (!settings.applyTo(o.format, o.formatRecord, error))
        return std::nullopt;
    if (o.prefix == 1 && o.suffix == 0)
        o.suffix = -1; // the text alone; clashes between sources are settled like any other
    return o;
}
