/*
 * Builds the batch tool's help text: a fixed manual page into which formatOptionsHelp splices one
 * entry per numeric format option, generated from the format-option table so the ranges and
 * defaults shown are the table's own. wrapped lays each entry out in two columns, the option on
 * the left and its explanation from kTextColumn on, broken between words before kLineWidth.
 * Options come in the order their names first appear when walking the formats from ifJpg to ifIco,
 * and formats whose explanation, range and default read alike share one part of an entry.
 */
#include "cli/BatchOptions.h"

#include "records/FormatOptions.h"

namespace {

constexpr int kTextColumn = 28; // where the explanation of an option starts
// A word moves to the next line when it would end past this column; a word longer than the space
// is still put on a line of its own.
constexpr int kLineWidth = 96;

// Text laid out from the explanation column, broken between words.
QString wrapped(const QString &lead, const QString &text)
{
    // leftJustified pads but does not cut, so for any lead up to 27 characters the explanation
    // begins at kTextColumn.
    QString out = lead.leftJustified(kTextColumn - 1) + u' ';
    int column = kTextColumn;
    bool first = true;
    // SkipEmptyParts collapses runs of spaces; an empty text gives just the lead, a space and a
    // newline.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // Example: at column 90 a six-letter word needs 90 + 1 + 6 = 97, over 96, so it starts a
        // new line indented 28 spaces; a five-letter word ends exactly at 96 and stays.
        if (!first && column + 1 + word.size() > kLineWidth) {
            out += u'\n' + QString(kTextColumn, u' ');
            column = kTextColumn;
            // Setting first again means the word opening the new line gets no leading space and is
            // never moved a second time, even when it is longer than the line.
            first = true;
        }
        if (!first) {
            out += u' ';
            ++column;
        }
        out += word;
        column += int(word.size());
        first = false;
    }
    return out + u'\n';
}

// The numeric options of the format records, with the ranges and defaults of their table.
QString formatOptionsHelp()
{
    QString help = QStringLiteral("  Format options (each for the formats named; a value outside its range is refused)\n");
    QStringList names;
    // Several formats share option names, so each name is collected once, in the order it first
    // appears.
    for (int format = ifJpg; format <= ifIco; ++format)
        for (const FormatOption &option : FormatOptions(TImageFormat(format)))
            if (!names.contains(QLatin1String(option.name)))
                names << QLatin1String(option.name);
    for (const QString &name : names) {
        // Formats that share an explanation, a range and a default are named together.
        QStringList groups, texts;
        // For one name, each format that has it builds its text; a text already seen appends the
        // format to that group instead of adding a part. Example: if three formats carry the
        // option and the first and third give the same text, groups holds two entries, the first
        // naming two formats, and texts stays parallel to it by index.
        for (int f = ifJpg; f <= ifIco; ++f) {
            const TImageFormat format = TImageFormat(f);
            const FormatOption *option = FindFormatOption(format, name);
            if (!option)
                continue;
            // The whole string is compared, so formats that differ only in their default get
            // separate parts.
            const QString text = QStringLiteral("%1, %2 (default %3)")
                                     .arg(QLatin1String(option->help), option->rangeText())
                                     .arg(option->defaultValue(format));
            const qsizetype at = texts.indexOf(text);
            if (at >= 0) {
                groups[at] += QStringLiteral(", ") + FormatName(format);
            } else {
                texts << text;
                groups << FormatName(format);
            }
        }
        QStringList parts;
        for (qsizetype i = 0; i < groups.size(); ++i)
            parts << groups[i] + QStringLiteral(": ") + texts[i];
        // The lead is four spaces, "--", the name and " N", lined up with the hand-written option
        // lines; the parts are joined with "; " into one wrapped explanation.
        help += wrapped(QStringLiteral("    --") + name + QStringLiteral(" N"), parts.join(QStringLiteral("; ")));
    }
    return help;
}

} // namespace

QString BatchHelpText()
{
    // The generated block sits between the Resizing section and the hand-written format flags, so
    // all format options read as one group; it ends with wrapped's newline, so the raw text after
    // it starts on its own line. In the raw string, the \n of the --wm-text line stays the two
    // characters backslash and n, as the user types them.
    return QStringLiteral(R"(NAME
    velmoz-batch - convert and resize pictures in a batch, without a window

SYNOPSIS
    velmoz-batch -o FOLDER [OPTION]... SOURCE...

DESCRIPTION
    Converts every SOURCE picture into FOLDER (created when missing) in one output format,
    resized as asked and named by the rename rule. A SOURCE that is a folder adds the pictures
    in it, and with --recursive those of its sub-folders. Every picture is read by its content,
    whatever its name; outputs appear whole or not at all.

    -o, --output FOLDER     where the outputs go
    -f, --format FORMAT     jpg (default), bmp, png, pdf, tga, tif, gif, psd, pcx or ico
    -r, --recursive         take pictures from sub-folders of folder sources too
    -q, --quiet             no progress bar and no completion line
    --no-shrink-on-load     decode every JPEG at full size, even when it is scaled down a
                            lot (slower; for comparing, the output sizes are the same)

  Resizing (default: original size)
    --size WxH              a box, for example --size 1024x768
    --rule RULE             fit (default: inside the box, aspect kept), stretch (exactly the
                            box), pad (fit, then centred on a box-sized canvas of --background),
                            fill (cover the box, centred, the overflow cut away)
    --percent N             N per cent of each picture's size instead of a box (1 to 10000)
    --unit px|in|mm         unit of --size (default px); in and mm need --resolution
    --resolution DPI        dots per inch for --unit, also written into the files
    --switch                turn the box to each picture's orientation
    --mode MODE             always (default), enlarge (only pictures smaller than the box) or
                            shrink (only pictures larger than the box)
    --filter FILTER         nearest, bilinear (default) or bicubic
    --background RRGGBB     canvas colour of --rule pad (default FFFFFF)

)") + formatOptionsHelp() + QStringLiteral(R"(    --progressive           jpg: progressive JPEG
    --interlace             png, gif: interlaced
    --page-size SIZE        pdf: paper, an index of the window's list (0 A0 ... 4 A4 (default),
                            8 letter, 9 legal ...) or WxH in points
    --ico-sizes SIZES       ico: icon sizes, for example 16,32,48, or auto (default: from the
                            picture)
    --keep-exif, --strip-exif   jpg, tif: keep (default) or drop EXIF and XMP
    --keep-iptc, --strip-iptc   jpg, tif: keep (default) or drop IPTC

  One document
    --one-document NAME     with -f pdf or tif, every picture becomes a page of FOLDER/NAME;
                            with -f gif, a frame of one animated GIF

  Naming (default: the original name)
    --name original|text:TEXT   base name of the outputs
    --suffix SUFFIX         none, counter, date, year, month, day, time, hour, minute or second
    --on-conflict ANSWER    when a name is taken by a file that was there before: rename
                            (default: NAME_001...), overwrite, skip or cancel; two outputs
                            of the job that want one name are always renamed
    --size-guard continue|cancel   what to do with an output over 9999 pixels a side

  Rotation and colour
    --rotate DEG            turn every picture DEG degrees counter-clockwise (-360 to 360),
                            for example --rotate 90
    --grayscale             grey by luminance, before the adjustments below
    --brightness N          add N to every colour channel (-255 to 255), e.g. --brightness 30
    --contrast N            scale contrast by (100 + N) per cent (-100 to 100)
    --saturation N          scale saturation by (100 + N) per cent (-100 to 100; -100 is grey)
    --blur RADIUS           Gaussian blur of RADIUS pixels of the picture (0 to 100)
    --sharpen N             sharpen with intensity N per cent (0 to 100), e.g. --sharpen 40

  Border (added around the resized picture)
    --border L,T,R,B        margins left, top, right, bottom in pixels (0 to 10000), or one
                            number for all four, for example --border 20 or --border 10,0,10,0
    --border-percent        the margins are per cent (0 to 100) of the picture's width (left,
                            right) and height (top, bottom), e.g. --border 5 --border-percent
    --border-color RRGGBB   margin colour (default FFFFFF), e.g. --border-color 000000

  Crop (after resizing, rotating and the watermark)
    --crop-ratio W:H[:ORIENTATION]   the largest centred W:H rectangle (W and H 1 to 10000);
                            ORIENTATION fit (default: turned like the picture), horizontal or
                            vertical, for example --crop-ratio 16:9:horizontal
    --crop T,L,W,H          top, left, width and height in per cent of the picture, inside it,
                            for example --crop 10,10,80,80; excludes --crop-ratio

  Text watermark (the options below need --wm-text)
    --wm-text TEXT          the text; \n or a line break starts a new line,
                            for example --wm-text 'Holiday 2024\n(c) Velmoz'
    --wm-font NAME          font family (default Arial), e.g. --wm-font 'DejaVu Serif'
    --wm-style STYLES       regular or a list of bold, italic, underline, strikeout,
                            for example --wm-style bold,italic
    --wm-text-align ALIGN   left (default), center or right: the lines within the block
    --wm-color AARRGGBB     fill colour, alpha first (RRGGBB is opaque; default FF000000)
    --wm-edge AARRGGBB      draw an edge around the letters in this colour, e.g. FFFFFFFF
    --wm-edge-width N       edge width in per cent of the stroke unit (0 to 100, default 20)
    --wm-align POSITION     0 to 8 or top-left (default), top, top-right, left, center, right,
                            bottom-left, bottom, bottom-right, e.g. --wm-align bottom-right
    --wm-offset X,Y         shift in per cent of the picture's width and height (-100 to 100),
                            for example --wm-offset -2,-2
    --wm-scale N            size in per cent of the picture (above 0 up to 1000, default 20)
    --wm-rotate DEG         turn the watermark DEG degrees clockwise (-360 to 360)
    --wm-opacity N          opacity in per cent (0 to 100, default 100)
    --wm-tile GAP           repeat the watermark over the whole picture with GAP per cent of
                            its size between the copies (0 to 1000), e.g. --wm-tile 50
    --wm-shadow A,D,O,B,RRGGBB   a shadow at angle A degrees (0 to 360, 90 is down), distance D
                            per cent of the text's smaller side (0 to 100), opacity O per cent
                            (0 to 100), blur B (0 to 100) and colour, e.g. 45,5,60,3,000000

  Image watermark (the options below need --wm-image)
    --wm-image FILE         a picture drawn over every output, e.g. --wm-image logo.png
    --wm-image-align, --wm-image-offset, --wm-image-scale, --wm-image-rotate,
    --wm-image-opacity, --wm-image-tile
                            as the --wm-... options of the text watermark, for example
                            --wm-image-align bottom-right --wm-image-scale 15

EXIT STATUS
    0   every source was converted
    1   some sources were not (each is reported on standard error)
    2   the command line was wrong
    3   the job was cancelled (Ctrl+C, --on-conflict cancel or --size-guard cancel)

EXAMPLES
    velmoz-batch -o small --size 1024x768 ~/Pictures/Holiday
    velmoz-batch -o web -f png --percent 50 --filter bicubic *.tif
    velmoz-batch -o album -f pdf --one-document Holiday --page-size 4 photos/
    velmoz-batch -o framed --size 800x800 --border 10 --border-color 202020 --rotate 90 *.jpg
    velmoz-batch -o marked --wm-text '(c) Velmoz' --wm-align bottom-right --wm-opacity 60 photos/
)");
}
