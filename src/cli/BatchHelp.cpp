#include "cli/BatchOptions.h"

QString BatchHelpText()
{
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

  Format options (by the codes of the job records)
    --quality N             JPEG quality 0 to 100 (default 80)
    --smooth N              JPEG smoothing 0 to 100 (default 0)
    --progressive           progressive JPEG
    --color-mode N          BMP, TIFF, PCX: 0 24-bit, 1 256 colours, 2 16 colours, 3 two colours;
                            PNG, TGA: 0 32-bit with alpha, 1 24-bit, 2 256 colours;
                            -1 keeps the picture's own depth (default)
    --compression N         BMP, PCX: 0 none, 1 RLE; PNG: deflate level 0 to 9; TGA: 0 none,
                            1 RLE; PDF: 0 none, 1 run-length, 2 G4 fax, 3 G3 fax, 4 JPEG, 5 LZW;
                            TIFF: 0 none, 1 CCITT RLE, 2 G3 1D, 3 G3 2D, 4 G4, 5 LZW (default),
                            6 and 7 JPEG, 8 PackBits, 9 ZIP, 10 Deflate
    --png-filter N          PNG row filter: 0 none, 1 sub, 2 Paeth (default)
    --interlace             interlaced PNG or GIF
    --jpeg-quality N        quality of TIFF compression 7 (default 80)
    --zip-level N           level of TIFF compression 9 (default 6)
    --delay N               GIF frame delay in hundredths of a second (default 10)
    --page-size SIZE        PDF paper: an index of the window's list (0 A0 ... 4 A4 (default),
                            8 letter, 9 legal ...) or WxH in points
    --ico-sizes SIZES       icon sizes, for example 16,32,48, or auto (default: from the picture)
    --keep-exif, --strip-exif   keep (default) or drop EXIF and XMP in JPEG and TIFF
    --keep-iptc, --strip-iptc   keep (default) or drop IPTC in JPEG and TIFF

  One document
    --one-document NAME     with -f pdf or tif, every picture becomes a page of FOLDER/NAME;
                            with -f gif, a frame of one animated GIF

  Naming (default: the original name)
    --name original|text:TEXT   base name of the outputs
    --suffix SUFFIX         none, counter, date, year, month, day, time, hour, minute or second
    --on-conflict ANSWER    when a name is taken: rename (default: NAME_001...), overwrite,
                            skip or cancel
    --size-guard continue|cancel   what to do with an output over 9999 pixels a side

EXIT STATUS
    0   every source was converted
    1   some sources were not (each is reported on standard error)
    2   the command line was wrong
    3   the job was cancelled (Ctrl+C, --on-conflict cancel or --size-guard cancel)

EXAMPLES
    velmoz-batch -o small --size 1024x768 ~/Pictures/Holiday
    velmoz-batch -o web -f png --percent 50 --filter bicubic *.tif
    velmoz-batch -o album -f pdf --one-document Holiday --page-size 4 photos/
)");
}
