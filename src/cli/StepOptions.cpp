/*
 * Turns the step options of a command line into StepOptions in two passes. parse is called for
 * each argument. Through parseOption it matches the argument against every step option, reads the
 * value through the ArgumentParser into the parser's own records, and notes the option in given_
 * whether or not the value was good. finish runs once the whole line has been read. It checks
 * options that need an anchor option, the two crop options that exclude each other, border per
 * cents and the watermark picture, then copies into StepOptions only the records whose options
 * were given. MissingFontWarning reads a finished StepOptions afterwards.
 */
#include "cli/StepOptions.h"

#include "imaging/io/ImageIO.h"
#include "imaging/watermark/TQxTextLayer.h"

#include "util/FileSystem.h"


#include <algorithm>
#include <initializer_list>

namespace {

// The watermark picture is read once before the job, so that a file that is no picture stops the
// command instead of leaving every output without its watermark.
bool isReadablePicture(const QString &path)
{
    // The picture is loaded into a local image and dropped; the check only needs the load to
    // succeed and to give a non-null bitmap.
    WorkImage picture;
    IOContext context;
    return LoadImageFile(path, ReadOptions{}, picture, context).ok() && !picture.Bitmap.isNull();
}

// Ranges of the step options; --help states the same.
constexpr int kMaxTileGap = 1000;     // per cent of the tile
constexpr double kMaxScale = 1000;    // per cent of the picture
constexpr double kMaxAngle = 360;     // either way
constexpr int kMaxOffset = 100;       // per cent of the picture, either way
constexpr int kMaxBorderPixels = 10000;
constexpr int kMaxBorderPercent = 100;
constexpr int kMaxRatioSide = 10000;
constexpr int kMaxBlur = 100;         // pixels; the kernel reaches three radii
constexpr double kMaxEdgeWidth = 100; // per cent of the stroke unit
constexpr double kMaxShadowBlur = 100;
// A zero-width edge draws nothing, so an edge asked for without a width gets this one.
constexpr float kDefaultEdgeWidth = 20;

// The option another one only makes sense beside; empty for an option that stands alone.
QString anchorOf(const QString &option)
{
    // This is tested before the general --wm- rule below, which would otherwise tie the edge width
    // to --wm-text. Chains are still checked whole: --wm-edge-width needs --wm-edge, and --wm-edge
    // in turn needs --wm-text, because finish tests every given option.
    if (option == u"--wm-edge-width")
        return QStringLiteral("--wm-edge");
    if (option.startsWith(u"--wm-image-"))
        return QStringLiteral("--wm-image");
    // Every other --wm- option, including --wm-edge, --wm-shadow and the bare placement options,
    // belongs to the text watermark. The two watermark options themselves stand alone.
    if (option.startsWith(u"--wm-") && option != u"--wm-text" && option != u"--wm-image")
        return QStringLiteral("--wm-text");
    if (option.startsWith(u"--border-"))
        return QStringLiteral("--border");
    return QString();
}

// A comma-separated list of whole numbers from low to high, as many as one of `counts`.
bool integers(ArgumentParser &p, const QString &option, const QString &form, std::initializer_list<qsizetype> counts,
              int low, int high, QList<int> &out)
{
    QString text;
    if (!p.value(option, text))
        return false;
    out.clear();
    // A part that is not a number, or lies outside low..high, empties the list and stops the loop.
    // The count check below then fails, because no count passed in this code is zero.
    for (const QString &part : text.split(u',')) {
        int number = 0;
        if (!ParseInteger(part, number) || number < low || number > high) {
            out.clear();
            break;
        }
        out << number;
    }
    // The number of values must equal one of counts: with {1, 4}, "5" and "1,2,3,4" pass, but
    // "5,5" gives two and fails with the form named in the message.
    if (std::find(counts.begin(), counts.end(), out.size()) == counts.end())
        return p.fail(QStringLiteral("option %1 takes %2, each a whole number from %3 to %4, not \"%5\"")
                          .arg(option, form).arg(low).arg(high).arg(text));
    return true;
}

bool alignment(ArgumentParser &p, const QString &option, TAlignMode &out)
{
    static const QMap<QString, TAlignMode> names = {
        {QStringLiteral("top-left"), amTopLeft},       {QStringLiteral("top"), amTopCenter},
        {QStringLiteral("top-right"), amTopRight},     {QStringLiteral("left"), amCenterLeft},
        {QStringLiteral("center"), amCenter},          {QStringLiteral("right"), amCenterRight},
        {QStringLiteral("bottom-left"), amButtomLeft}, {QStringLiteral("bottom"), amButtomCenter},
        {QStringLiteral("bottom-right"), amButtomRight}};
    QString text;
    if (!p.value(option, text))
        return false;
    int number = 0;
    // A number within the TAlignMode range is taken as it is. Any other text is matched
    // case-insensitively against the names, so "Top-Left" and "top-left" give the same mode.
    if (ParseInteger(text, number) && number >= amTopLeft && number <= amButtomRight) {
        out = TAlignMode(number);
        return true;
    }
    if (!names.contains(text.toLower()))
        return p.fail(QStringLiteral("option %1 takes 0 to 8 or one of %2, not \"%3\"")
                          .arg(option, QStringList(names.keys()).join(QStringLiteral(", ")), text));
    out = names.value(text.toLower());
    return true;
}

// The fields text and image watermarks share, under their option prefix.
struct Placement {
    // The fields are references, so one parser fills the placement of either watermark's record in
    // place.
    TAlignInfo &align;
    TWrapMode &mode;
    float &scale;
    float &rotate;
    qint32 &gap;
    qint32 &opacity;
};

// Reads `arg` when it is `prefix` and one of the placement suffixes; nothing when it is not.
std::optional<bool> parsePlacement(const QString &prefix, const QString &arg, ArgumentParser &p, Placement placement)
{
    // An argument without the prefix, or with a suffix not in this list, gives nothing so that the
    // caller can try other options. A present value tells whether reading succeeded.
    if (!arg.startsWith(prefix))
        return std::nullopt;
    const QStringView suffix = QStringView(arg).mid(prefix.size());
    if (suffix == u"align")
        return alignment(p, arg, placement.align.ModeIdx);
    if (suffix == u"offset") {
        QList<int> xy;
        // An offset is exactly two numbers, each from -100 to 100 per cent of the picture; "10,-5"
        // sets OffsetX to 10 and OffsetY to -5.
        if (!integers(p, arg, QStringLiteral("X,Y"), {2}, -kMaxOffset, kMaxOffset, xy))
            return false;
        placement.align.OffsetX = xy[0];
        placement.align.OffsetY = xy[1];
        return true;
    }
    if (suffix == u"scale")
        return p.real(arg, 0, kMaxScale, placement.scale, true);
    if (suffix == u"rotate")
        return p.real(arg, -kMaxAngle, kMaxAngle, placement.rotate);
    if (suffix == u"opacity")
        return p.integer(arg, 0, 100, placement.opacity);
    if (suffix == u"tile") {
        // Tiling is switched on as soon as the option is met. Its value is the gap between tiles,
        // 0 to 1000 per cent of the tile.
        placement.mode = wmTile;
        return p.integer(arg, 0, kMaxTileGap, placement.gap);
    }
    return std::nullopt;
}

bool textLines(ArgumentParser &p, const QString &option, QStringList &out)
{
    QString text;
    if (!p.value(option, text))
        return false;
    // An empty value is a usage error rather than a watermark with no lines.
    if (text.isEmpty())
        return p.fail(QStringLiteral("option %1 needs a text").arg(option));
    // A shell hands "\n" over as two characters; both spellings separate lines.
    out = text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).split(u'\n');
    return true;
}

bool fontStyle(ArgumentParser &p, const QString &option, quint8 &out)
{
    static const QMap<QString, quint8> styles = {{QStringLiteral("regular"), 0},
                                                 {QStringLiteral("bold"), fsBold},
                                                 {QStringLiteral("italic"), fsItalic},
                                                 {QStringLiteral("underline"), fsUnderline},
                                                 {QStringLiteral("strikeout"), fsStrikeout}};
    QString text;
    if (!p.value(option, text))
        return false;
    quint8 style = 0;
    // Each comma-separated name adds its flag, so "bold,italic" sets both and "regular" adds
    // nothing. One unknown name rejects the whole value and leaves out unchanged.
    for (const QString &part : text.split(u',')) {
        if (!styles.contains(part.toLower()))
            return p.fail(QStringLiteral("option %1 takes a list of %2, not \"%3\"")
                              .arg(option, QStringList(styles.keys()).join(QStringLiteral(", ")), text));
        style |= styles.value(part.toLower());
    }
    out = style;
    return true;
}

bool argbColor(ArgumentParser &p, const QString &option, quint32 &out)
{
    // A missing value returns false and a value that parses returns true. Only a value that does
    // not parse reaches p.fail with the expected form.
    QString text;
    return p.value(option, text) &&
           (ParseArgbColor(text, out) || p.fail(QStringLiteral("option %1 takes AARRGGBB or RRGGBB, not \"%2\"").arg(option, text)));
}

bool rgbColor(ArgumentParser &p, const QString &option, quint32 &out)
{
    QString text;
    return p.value(option, text) &&
           (ParseRgbColor(text, out) || p.fail(QStringLiteral("option %1 takes RRGGBB, not \"%2\"").arg(option, text)));
}

bool shadow(ArgumentParser &p, const QString &option, TShadowInfo &out)
{
    QString text;
    if (!p.value(option, text))
        return false;
    // The value must be exactly five comma-separated parts. For example, "45,5,60,2.5,000000"
    // gives angle 45, distance 5, opacity 60, blur 2.5 and colour 000000. Only the blur may be
    // fractional. The parts go into a local record, so out stays unchanged when any part fails.
    const QStringList parts = text.split(u',');
    TShadowInfo read;
    double blur = 0;
    const auto within = [](const QString &part, int high, qint32 &field) {
        int number = 0;
        if (!ParseInteger(part, number) || number < 0 || number > high)
            return false;
        field = number;
        return true;
    };
    if (parts.size() != 5 || !within(parts[0], int(kMaxAngle), read.Angle) || !within(parts[1], 100, read.Distance) ||
        !within(parts[2], 100, read.Opacity) || !ParseReal(parts[3], blur) || blur < 0 || blur > kMaxShadowBlur ||
        !ParseRgbColor(parts[4], read.Color))
        return p.fail(QStringLiteral("option %1 takes ANGLE,DISTANCE,OPACITY,BLUR,RRGGBB (angle 0 to 360, distance and "
                                     "opacity 0 to 100, blur 0 to 100), not \"%2\"")
                          .arg(option, text));
    read.Blur = float(blur);
    out = read;
    return true;
}

bool cropRatio(ArgumentParser &p, const QString &option, TCropAutoInfo &out)
{
    static const QMap<QString, TCropOrientation> orientations = {
        {QStringLiteral("fit"), coFit}, {QStringLiteral("horizontal"), coHorizontal}, {QStringLiteral("vertical"), coVertical}};
    QString text;
    if (!p.value(option, text))
        return false;
    const QStringList parts = text.split(u':');
    int width = 0, height = 0;
    // A third part is accepted only when it is a known orientation. Short-circuiting tests the
    // size before parts[2] is read. "16:9" gives 16 by 9 with fit, "4:3:Vertical" gives vertical,
    // and "0:9" fails because sides start at 1.
    const bool ok = (parts.size() == 2 || (parts.size() == 3 && orientations.contains(parts[2].toLower()))) &&
                    ParseInteger(parts[0], width) && ParseInteger(parts[1], height) && width >= 1 &&
                    width <= kMaxRatioSide && height >= 1 && height <= kMaxRatioSide;
    if (!ok)
        return p.fail(QStringLiteral("option %1 takes W:H or W:H:fit, W:H:horizontal or W:H:vertical with W and H from 1 "
                                     "to %2, not \"%3\"")
                          .arg(option).arg(kMaxRatioSide).arg(text));
    out.ScaleWidth = width;
    out.ScaleHeight = height;
    out.Orientation = parts.size() == 3 ? orientations.value(parts[2].toLower()) : coFit;
    return true;
}

bool manualCrop(ArgumentParser &p, const QString &option, TCropManualInfo &out)
{
    QList<int> values;
    if (!integers(p, option, QStringLiteral("TOP,LEFT,WIDTH,HEIGHT"), {4}, 0, 100, values))
        return false;
    const int top = values[0], left = values[1], width = values[2], height = values[3];
    // The values are per cents of the picture, so the rectangle must fit inside it.
    // TOP,LEFT,WIDTH,HEIGHT of 10,20,50,50 passes with LEFT + WIDTH at 70, while 60,0,100,50 fails
    // because TOP + HEIGHT reaches 110.
    if (width < 1 || height < 1 || top + height > 100 || left + width > 100)
        return p.fail(QStringLiteral("option %1 takes a rectangle inside the picture: WIDTH and HEIGHT at least 1, "
                                     "LEFT + WIDTH and TOP + HEIGHT at most 100, not \"%2\"")
                          .arg(option, QStringList{QString::number(top), QString::number(left), QString::number(width),
                                                   QString::number(height)}.join(u',')));
    out = TCropManualInfo{top, left, width, height};
    return true;
}

} // namespace

StepOptionParser::Result StepOptionParser::parse(const QString &arg, ArgumentParser &p)
{
    // Nothing from parseOption means the argument is not a step option, and the caller tries its
    // other option groups.
    const std::optional<bool> ok = parseOption(arg, p);
    if (!ok)
        return NotAStepOption;
    // The option is noted once, even when its value failed. A repeated option reads its value into
    // the same fields again but keeps its first place in given_.
    if (!given_.contains(arg))
        given_ << arg;
    return *ok ? Taken : Failed;
}

std::optional<bool> StepOptionParser::parseOption(const QString &arg, ArgumentParser &p)
{
    if (arg == u"--rotate")
        return p.real(arg, -kMaxAngle, kMaxAngle, rotate_);

    if (arg == u"--brightness")
        return p.integer(arg, -255, 255, correction_.Brightness);
    if (arg == u"--contrast")
        return p.integer(arg, -100, 100, correction_.Contrast);
    if (arg == u"--saturation")
        return p.integer(arg, -100, 100, correction_.Saturation);
    if (arg == u"--blur")
        return p.integer(arg, 0, kMaxBlur, correction_.Blur);
    if (arg == u"--sharpen")
        return p.integer(arg, 0, 100, correction_.Sharpen);
    // --grayscale takes no value; it only switches the flag.
    if (arg == u"--grayscale") {
        correction_.Grayscale = true;
        return true;
    }

    if (arg == u"--border") {
        QList<int> margins;
        if (!integers(p, arg, QStringLiteral("LEFT,TOP,RIGHT,BOTTOM or one margin for all four"), {1, 4}, 0,
                      kMaxBorderPixels, margins))
            return false;
        // One margin stands for all four, so "--border 8" gives 8,8,8,8.
        if (margins.size() == 1)
            margins = {margins[0], margins[0], margins[0], margins[0]};
        border_.Left = margins[0];
        border_.Top = margins[1];
        border_.Right = margins[2];
        border_.Bottom = margins[3];
        return true;
    }
    if (arg == u"--border-percent") {
        // --border-percent takes no value; it makes the margins of --border per cents. finish
        // checks their limit of 100, because --border may come before or after it.
        border_.BorderMethod = 1;
        return true;
    }
    if (arg == u"--border-color")
        return rgbColor(p, arg, border_.Color);

    if (arg == u"--crop-ratio")
        return cropRatio(p, arg, cropRatio_);
    if (arg == u"--crop")
        return manualCrop(p, arg, crop_);

    TTextInfo &text = text_.TextInfo;
    if (arg == u"--wm-text")
        return textLines(p, arg, text.Text);
    if (arg == u"--wm-font") {
        if (!p.value(arg, text.FontName))
            return false;
        // The name is stored before the check, and a name made only of blanks is a usage error.
        return !text.FontName.trimmed().isEmpty() || p.fail(QStringLiteral("option --wm-font needs a name"));
    }
    if (arg == u"--wm-style")
        return fontStyle(p, arg, text.FontStyle);
    if (arg == u"--wm-text-align") {
        static const QMap<QString, TStringAlign> aligns = {
            {QStringLiteral("left"), saLeft}, {QStringLiteral("center"), saCenter}, {QStringLiteral("right"), saRight}};
        return p.choice(arg, aligns, text.FontAlign);
    }
    if (arg == u"--wm-color")
        return argbColor(p, arg, text.FontColor);
    if (arg == u"--wm-edge") {
        // Giving a colour switches the edge on. Its width comes from --wm-edge-width or, in
        // finish, from kDefaultEdgeWidth.
        text.EdgeEnable = true;
        return argbColor(p, arg, text.EdgeColor);
    }
    if (arg == u"--wm-edge-width")
        return p.real(arg, 0, kMaxEdgeWidth, text.EdgeThickness);
    if (arg == u"--wm-shadow")
        return shadow(p, arg, shadow_);

    // Only the file name is taken here; finish checks that the file exists and reads as a picture.
    if (arg == u"--wm-image")
        return p.value(arg, image_.ImageFileName);
    // The if tests whether a value is present, not the bool it holds. So a failed image option is
    // returned as a failure instead of falling through to the text options.
    if (const auto ok = parsePlacement(QStringLiteral("--wm-image-"), arg, p,
                                       {image_.Align, image_.Mode, image_.Scale, image_.rotate, image_.Gap, image_.Opacity}))
        return ok;
    // Any --wm- argument left over, such as --wm-scale or --wm-tile, places the text watermark;
    // other arguments give nothing.
    return parsePlacement(QStringLiteral("--wm-"), arg, p,
                          {text_.Align, text_.Mode, text_.Scale, text_.Rotate, text_.Gap, text_.Opacity});
}

std::optional<StepOptions> StepOptionParser::finish(QString &error) const
{
    // usage stores the message and yields an empty result, so each check below can return it
    // directly.
    const auto usage = [&error](const QString &message) {
        error = message;
        return std::optional<StepOptions>();
    };
    // Options are checked in the order of the line, and the first one without its anchor is named.
    // For example, --border-color without --border gives "option --border-color needs --border".
    for (const QString &option : given_) {
        const QString anchor = anchorOf(option);
        if (!anchor.isEmpty() && !given_.contains(anchor))
            return usage(QStringLiteral("option %1 needs %2").arg(option, anchor));
    }
    if (given("--crop") && given("--crop-ratio"))
        return usage(QStringLiteral("--crop and --crop-ratio exclude each other"));
    // With --border-percent, margins that parsing allowed up to 10000 pixels must stay within 100;
    // "--border 150 --border-percent" fails here.
    if (given("--border-percent") &&
        qMax(qMax(border_.Left, border_.Top), qMax(border_.Right, border_.Bottom)) > kMaxBorderPercent)
        return usage(QStringLiteral("option --border takes per cents from 0 to %1 with --border-percent").arg(kMaxBorderPercent));
    // Existence is checked before reading, so a missing file gets its own message. Both checks run
    // once for the job rather than for each output.
    if (given("--wm-image") && !RegularFileExists(image_.ImageFileName))
        return usage(QStringLiteral("option --wm-image: no such file \"%1\"").arg(image_.ImageFileName));
    if (given("--wm-image") && !isReadablePicture(image_.ImageFileName))
        return usage(QStringLiteral("option --wm-image: \"%1\" is not a picture that can be read").arg(image_.ImageFileName));

    StepOptions steps;
    if (given("--rotate"))
        steps.rotate = rotate_;
    const auto correctionOptions = {"--brightness", "--contrast", "--saturation", "--blur", "--sharpen", "--grayscale"};
    // Any one correction option brings in the whole correction record, with its other fields at
    // their defaults.
    if (std::any_of(correctionOptions.begin(), correctionOptions.end(), [this](const char *o) { return given(o); })) {
        steps.correction = correction_;
        // The blur radius counts pixels of the picture, whatever its size.
        steps.correction->IsPre = true;
    }
    if (given("--border")) {
        steps.border = border_;
        steps.border->ApplyBorder = true;
    }
    if (given("--crop-ratio"))
        steps.cropRatio = cropRatio_;
    if (given("--crop"))
        steps.crop = crop_;
    if (given("--wm-text")) {
        steps.textWatermark = text_;
        // The default width applies only when an edge colour was given without a width. The shadow
        // goes only with a text watermark, since --wm-shadow needs --wm-text.
        if (given("--wm-edge") && !given("--wm-edge-width"))
            steps.textWatermark->TextInfo.EdgeThickness = kDefaultEdgeWidth;
        if (given("--wm-shadow"))
            steps.textShadow = shadow_;
    }
    if (given("--wm-image"))
        steps.imageWatermark = image_;
    return steps;
}

QString MissingFontWarning(const StepOptions &steps)
{
    // No text watermark, or a font the system has, gives no warning. Otherwise the message names
    // the font of a default TTextInfo as the one used instead.
    if (!steps.textWatermark)
        return QString();
    const QString &name = steps.textWatermark->TextInfo.FontName;
    const QString engineFont = TTextInfo().FontName;
    if (FontFamilyAvailable(name))
        return QString();
    return QStringLiteral("font %1 is not installed; using %2").arg(name, engineFont);
}
