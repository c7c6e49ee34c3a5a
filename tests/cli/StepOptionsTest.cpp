// The options of the processing steps: the records they fill, and the usage errors of bad input.
#include "cli/BatchOptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

// Gives each test a temporary folder holding a small PNG, so options that name a picture point at
// a file that exists, plus helpers that turn an option line into parse results.
class StepOptionsTest : public ::testing::Test {
protected:
    // Writes a 4x3 red PNG at logo_; an ASSERT failure here stops the test before any case runs,
    // since the image watermark cases need the file.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QImage logo(4, 3, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(logo_, "PNG"));
    }

    // The options around an output folder and one source; "LOGO" stands for a picture.
    std::optional<BatchOptions> parse(QStringList options, QString *error = nullptr) const
    {
        // Replaces the substring LOGO in every word with the picture's path, so "--wm-image LOGO"
        // names the file written in SetUp.
        options.replaceInStrings(QStringLiteral("LOGO"), logo_);
        QString message;
        // Only the step options vary between cases; the output folder before them and the single
        // source a.jpg after them keep the rest of the line valid. The message is copied out
        // whether parsing succeeded or not.
        auto parsed = ParseBatchOptions(QStringList{"-o", "out"} + options + QStringList{"a.jpg"}, message);
        if (error)
            *error = message;
        return parsed;
    }
    // Splits on spaces and drops empty pieces, so "" gives no words and no word can hold a space
    // or be empty; cases needing those build their list by hand.
    static QStringList words(const char *line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); }

    QTemporaryDir dir_;
    // Initialised from dir_, which is declared above it and so constructed first; swapping the two
    // declarations would read the path of an unconstructed folder.
    const QString logo_ = dir_.path() + QStringLiteral("/logo.png");
};

// Which records a line attached: every case also checks that the others stay absent.
struct Attached {
    // Every flag defaults to false, so a case names only the records it expects through designated
    // initialisers, and every other record must be absent.
    bool rotate = false, correction = false, border = false, cropRatio = false, crop = false, text = false,
         shadow = false, image = false;
};

// Compares the presence of each of the eight optional records with its flag, reporting every
// mismatch rather than stopping at the first.
void expectAttached(const StepOptions &s, Attached a)
{
    EXPECT_EQ(s.rotate.has_value(), a.rotate);
    EXPECT_EQ(s.correction.has_value(), a.correction);
    EXPECT_EQ(s.border.has_value(), a.border);
    EXPECT_EQ(s.cropRatio.has_value(), a.cropRatio);
    EXPECT_EQ(s.crop.has_value(), a.crop);
    EXPECT_EQ(s.textWatermark.has_value(), a.text);
    EXPECT_EQ(s.textShadow.has_value(), a.shadow);
    EXPECT_EQ(s.imageWatermark.has_value(), a.image);
}

TEST_F(StepOptionsTest, EachOptionFillsItsRecordFields)
{
    // Each case pairs an option line with the records it must attach and a check of their fields;
    // the check runs only after parsing succeeded.
    const struct {
        const char *line;
        Attached attached;
        std::function<void(const StepOptions &)> check;
    } cases[] = {
        {"", {}, [](const StepOptions &) {}},
        {"--rotate -90", {.rotate = true}, [](const StepOptions &s) { EXPECT_EQ(*s.rotate, -90.0f); }},
        {"--rotate 22.5", {.rotate = true}, [](const StepOptions &s) { EXPECT_EQ(*s.rotate, 22.5f); }},
        {"--brightness 30 --contrast -20 --saturation 100 --blur 3 --sharpen 40 --grayscale",
         {.correction = true},
         [](const StepOptions &s) {
             EXPECT_EQ(s.correction->Brightness, 30);
             EXPECT_EQ(s.correction->Contrast, -20);
             EXPECT_EQ(s.correction->Saturation, 100);
             EXPECT_EQ(s.correction->Blur, 3);
             EXPECT_EQ(s.correction->Sharpen, 40);
             EXPECT_TRUE(s.correction->Grayscale);
             EXPECT_TRUE(s.correction->IsPre) << "the blur radius counts pixels of the picture";
         }},
        {"--blur 2",
         {.correction = true},
         [](const StepOptions &s) {
             // "--blur 2" alone still builds the whole correction record; the other adjustments
             // keep their neutral defaults of zero and no grayscale.
             EXPECT_EQ(s.correction->Blur, 2);
             EXPECT_TRUE(s.correction->IsPre);
             EXPECT_EQ(s.correction->Brightness, 0);
             EXPECT_EQ(s.correction->Sharpen, 0);
             EXPECT_FALSE(s.correction->Grayscale);
         }},
        {"--grayscale", {.correction = true}, [](const StepOptions &s) { EXPECT_TRUE(s.correction->Grayscale); }},
        {"--border 1,2,3,4",
         {.border = true},
         [](const StepOptions &s) {
             EXPECT_EQ(s.border->Left, 1);
             EXPECT_EQ(s.border->Top, 2);
             EXPECT_EQ(s.border->Right, 3);
             EXPECT_EQ(s.border->Bottom, 4);
             // Without --border-percent the method is anything but 1; the next case shows that the
             // percent flag sets it to 1.
             EXPECT_NE(s.border->BorderMethod, 1) << "pixels";
             EXPECT_TRUE(s.border->ApplyBorder);
             // White is the border colour when --border-color is not given.
             EXPECT_EQ(s.border->Color, 0x00FFFFFFu);
         }},
        {"--border-color 102030 --border-percent --border 7",
         {.border = true},
         [](const StepOptions &s) {
             // A single number sets all four sides, and --border-color and --border-percent are
             // accepted before --border, so their order on the line does not matter.
             EXPECT_EQ(s.border->Left, 7);
             EXPECT_EQ(s.border->Top, 7);
             EXPECT_EQ(s.border->Right, 7);
             EXPECT_EQ(s.border->Bottom, 7);
             EXPECT_EQ(s.border->BorderMethod, 1);
             EXPECT_TRUE(s.border->ApplyBorder);
             EXPECT_EQ(s.border->Color, 0x00302010u) << "stored as 0x00BBGGRR";
         }},
        {"--crop-ratio 16:9",
         {.cropRatio = true},
         [](const StepOptions &s) {
             // With only width and height, the orientation defaults to coFit; the following cases
             // show the third field matched whatever its letter case.
             EXPECT_EQ(s.cropRatio->ScaleWidth, 16);
             EXPECT_EQ(s.cropRatio->ScaleHeight, 9);
             EXPECT_EQ(s.cropRatio->Orientation, coFit);
         }},
        {"--crop-ratio 4:3:vertical", {.cropRatio = true},
         [](const StepOptions &s) { EXPECT_EQ(s.cropRatio->Orientation, coVertical); }},
        {"--crop-ratio 3:4:Horizontal", {.cropRatio = true},
         [](const StepOptions &s) { EXPECT_EQ(s.cropRatio->Orientation, coHorizontal); }},
        {"--crop-ratio 3:4:fit", {.cropRatio = true},
         [](const StepOptions &s) { EXPECT_EQ(s.cropRatio->Orientation, coFit); }},
        {"--crop 10,20,30,40",
         {.crop = true},
         [](const StepOptions &s) {
             // The four numbers are read as top, left, width and height, in that order, so the
             // first value is not the left edge.
             EXPECT_EQ(s.crop->Top, 10);
             EXPECT_EQ(s.crop->Left, 20);
             EXPECT_EQ(s.crop->Width, 30);
             EXPECT_EQ(s.crop->Height, 40);
         }},
        {"--wm-text Hello",
         {.text = true},
         [](const StepOptions &s) {
             // Plain text defaults to no edge and wmManual placement; the Shadow pointer stays
             // null because a shadow lives in its own record, textShadow.
             const TTextWatermarkInfo &t = *s.textWatermark;
             EXPECT_EQ(t.TextInfo.Text, QStringList{"Hello"});
             EXPECT_TRUE(t.TextInfo.IsPre) << "the lines of Text are drawn";
             EXPECT_FALSE(t.TextInfo.EdgeEnable);
             EXPECT_EQ(t.Mode, wmManual);
             EXPECT_EQ(t.Shadow, nullptr);
         }},
        {"--wm-text x --wm-font Serif --wm-style bold,underline --wm-text-align right --wm-color 80FF0000 "
         "--wm-edge FF00FF00 --wm-edge-width 12.5 --wm-align 8 --wm-offset -5,10 --wm-scale 33.5 --wm-rotate -30 "
         "--wm-opacity 40 --wm-tile 25",
         {.text = true},
         [](const StepOptions &s) {
             const TTextWatermarkInfo &t = *s.textWatermark;
             EXPECT_EQ(t.TextInfo.FontName, QStringLiteral("Serif"));
             // A comma-separated style list combines its flags with bitwise OR.
             EXPECT_EQ(t.TextInfo.FontStyle, fsBold | fsUnderline);
             EXPECT_EQ(t.TextInfo.FontAlign, saRight);
             EXPECT_EQ(t.TextInfo.FontColor, 0x80FF0000u) << "ARGB, alpha first";
             EXPECT_TRUE(t.TextInfo.EdgeEnable);
             EXPECT_EQ(t.TextInfo.EdgeColor, 0xFF00FF00u);
             EXPECT_EQ(t.TextInfo.EdgeThickness, 12.5f);
             // The number 8 selects amButtomRight here; the image case maps 2 to amTopRight, and 9
             // is rejected as a usage error further down.
             EXPECT_EQ(t.Align.ModeIdx, amButtomRight);
             // The offset is read as x,y, and either part may be negative.
             EXPECT_EQ(t.Align.OffsetX, -5);
             EXPECT_EQ(t.Align.OffsetY, 10);
             EXPECT_EQ(t.Scale, 33.5f);
             EXPECT_EQ(t.Rotate, -30.0f);
             EXPECT_EQ(t.Opacity, 40);
             // --wm-tile switches the mode to wmTile and stores its value as the gap.
             EXPECT_EQ(t.Mode, wmTile);
             EXPECT_EQ(t.Gap, 25);
         }},
        {"--wm-text x --wm-color 00FF00 --wm-align bottom-left --wm-style regular",
         {.text = true},
         [](const StepOptions &s) {
             // Six hex digits get an alpha of FF, so 00FF00 becomes 0xFF00FF00, while the
             // eight-digit 80FF0000 above keeps its own alpha of 80.
             EXPECT_EQ(s.textWatermark->TextInfo.FontColor, 0xFF00FF00u) << "RRGGBB alone is opaque";
             EXPECT_EQ(s.textWatermark->Align.ModeIdx, amButtomLeft);
             // "regular" clears every style flag.
             EXPECT_EQ(s.textWatermark->TextInfo.FontStyle, 0);
         }},
        {"--wm-text x --wm-align center --wm-edge 80FFFFFF",
         {.text = true},
         [](const StepOptions &s) {
             // --wm-edge given without --wm-edge-width still turns the edge on.
             EXPECT_EQ(s.textWatermark->Align.ModeIdx, amCenter);
             EXPECT_TRUE(s.textWatermark->TextInfo.EdgeEnable);
             EXPECT_GT(s.textWatermark->TextInfo.EdgeThickness, 0.0f) << "an edge asked for must be visible";
         }},
        {"--wm-shadow 90,10,50,2.5,102030 --wm-text x",
         {.text = true, .shadow = true},
         [](const StepOptions &s) {
             // The five comma-separated fields are angle, distance, opacity, blur and colour; the
             // shadow comes before --wm-text on the line and still attaches.
             EXPECT_EQ(s.textShadow->Angle, 90);
             EXPECT_EQ(s.textShadow->Distance, 10);
             EXPECT_EQ(s.textShadow->Opacity, 50);
             EXPECT_EQ(s.textShadow->Blur, 2.5f);
             EXPECT_EQ(s.textShadow->Color, 0x00302010u) << "stored as 0x00BBGGRR";
         }},
        {"--wm-image LOGO --wm-image-align 2 --wm-image-offset 3,-4 --wm-image-scale 15 --wm-image-rotate 10 "
         "--wm-image-opacity 70 --wm-image-tile 5",
         {.image = true},
         [](const StepOptions &s) {
             const TImageWatermarkInfo &i = *s.imageWatermark;
             // Only the ending is compared, since LOGO was replaced by a path inside the per-test
             // temporary folder.
             EXPECT_TRUE(i.ImageFileName.endsWith(QStringLiteral("/logo.png")));
             EXPECT_EQ(i.Align.ModeIdx, amTopRight);
             EXPECT_EQ(i.Align.OffsetX, 3);
             EXPECT_EQ(i.Align.OffsetY, -4);
             EXPECT_EQ(i.Scale, 15.0f);
             // The image record's rotation field is spelled rotate, unlike the text record's
             // Rotate.
             EXPECT_EQ(i.rotate, 10.0f);
             EXPECT_EQ(i.Opacity, 70);
             EXPECT_EQ(i.Mode, wmTile);
             EXPECT_EQ(i.Gap, 5);
         }},
        {"--wm-image LOGO --wm-text x --wm-scale 50",
         {.text = true, .image = true},
         [](const StepOptions &s) {
             // --wm-scale sets only the text watermark; the image watermark's scale keeps the
             // value of a default-constructed record.
             EXPECT_EQ(s.textWatermark->Scale, 50.0f);
             EXPECT_EQ(s.imageWatermark->Scale, TImageWatermarkInfo().Scale) << "each watermark has its own options";
         }},
    };
    // SCOPED_TRACE tags every failure with its line; ASSERT_TRUE ends the whole test at the first
    // line that fails to parse and prints the parser's message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QString error;
        const auto o = parse(words(c.line), &error);
        ASSERT_TRUE(o.has_value()) << error.toStdString();
        expectAttached(o->steps, c.attached);
        c.check(o->steps);
    }
}

// A real newline and the two characters backslash and n both start a new line; the third case
// mixes the two in one text.
TEST_F(StepOptionsTest, WatermarkTextSplitsIntoLinesAtEitherSpellingOfNewline)
{
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"(c) Velmoz 2024", {"(c) Velmoz 2024"}},
        {"first\nsecond", {"first", "second"}},
        {"first\\nsecond\nthird", {"first", "second", "third"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Built as an explicit list rather than through words(), so the spaces inside the text
        // stay within one argument.
        const auto o = parse({"--wm-text", QString::fromUtf8(c.text)});
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->steps.textWatermark->TextInfo.Text, c.lines);
    }
}

TEST_F(StepOptionsTest, BadInputIsAUsageErrorNamingTheOption)
{
    // Every line must be rejected with a message naming the option at fault. Bounds shown: a scale
    // of 0 or 10000, an opacity of -1, 101 or 150, and a negative tile gap fail. Colours need six
    // or eight hex digits, and a shadow needs five fields. --border takes one or four numbers, and
    // --crop with --crop-ratio fails on --crop-ratio. Options that depend on another fail when it
    // is absent, and an unknown option names itself.
    const struct {
        QStringList options;
        const char *mentions;
    } cases[] = {
        {words("--wm-text x --wm-scale 0"), "--wm-scale"},
        {words("--wm-text x --wm-scale 10000"), "--wm-scale"},
        {words("--wm-image LOGO --wm-image-scale 0"), "--wm-image-scale"},
        {words("--wm-text x --wm-opacity 101"), "--wm-opacity"},
        {words("--wm-text x --wm-opacity -1"), "--wm-opacity"},
        {words("--wm-image LOGO --wm-image-opacity 150"), "--wm-image-opacity"},
        {words("--wm-text x --wm-tile -50"), "--wm-tile"},
        {words("--wm-image LOGO --wm-image-tile -50"), "--wm-image-tile"},
        {words("--wm-text x --wm-color FF00"), "--wm-color"},
        {words("--wm-text x --wm-edge GG000000"), "--wm-edge"},
        {words("--border 5 --border-color 12345"), "--border-color"},
        {words("--border 5 --border-color red"), "--border-color"},
        {words("--wm-text x --wm-shadow 45,5,60,3"), "--wm-shadow"},
        {words("--wm-text x --wm-shadow 400,5,60,3,000000"), "--wm-shadow"},
        {words("--wm-text x --wm-shadow 45,5,60,3,black"), "--wm-shadow"},
        {words("--border 1,2,3"), "--border"},
        {words("--border 1,,3,4"), "--border"},
        {words("--border -1"), "--border"},
        {words("--border 150 --border-percent"), "--border"},
        {words("--wm-text x --wm-offset 5"), "--wm-offset"},
        {words("--wm-text x --wm-offset 5,x"), "--wm-offset"},
        {words("--rotate abc"), "--rotate"},
        {words("--rotate inf"), "--rotate"},
        {words("--rotate nan"), "--rotate"},
        {words("--rotate"), "--rotate"},
        {words("--wm-text x --wm-rotate 90deg"), "--wm-rotate"},
        {words("--wm-image LOGO --wm-image-rotate ninety"), "--wm-image-rotate"},
        {words("--wm-image /no/such/logo.png"), "--wm-image"},
        {words("--wm-text x --wm-align 9"), "--wm-align"},
        {words("--wm-text x --wm-style bold,heavy"), "--wm-style"},
        {words("--wm-text x --wm-text-align middle"), "--wm-text-align"},
        {words("--wm-text x --wm-edge-width 200 --wm-edge FFFFFFFF"), "--wm-edge-width"},
        {{"--wm-text", ""}, "--wm-text"},
        {{"--wm-text", "x", "--wm-font", " "}, "--wm-font"},
        {words("--crop-ratio 16x9"), "--crop-ratio"},
        {words("--crop-ratio 0:9"), "--crop-ratio"},
        {words("--crop-ratio 16:9:diagonal"), "--crop-ratio"},
        {words("--crop 10,10,95,50"), "--crop"},
        {words("--crop 0,0,0,50"), "--crop"},
        {words("--crop 0,0,50,50 --crop-ratio 1:1"), "--crop-ratio"},
        {words("--brightness 300"), "--brightness"},
        {words("--contrast -101"), "--contrast"},
        {words("--saturation 1.5"), "--saturation"},
        {words("--blur -1"), "--blur"},
        {words("--sharpen 101"), "--sharpen"},
        // Options that only make sense beside another one.
        {words("--wm-font Arial"), "--wm-font"},
        {words("--wm-shadow 45,5,60,3,000000"), "--wm-shadow"},
        {words("--wm-image-scale 10"), "--wm-image-scale"},
        {words("--wm-text x --wm-edge-width 5"), "--wm-edge-width"},
        {words("--border-percent"), "--border-percent"},
        {words("--border-color 000000"), "--border-color"},
        {words("--wm-text x --wm-bogus 1"), "--wm-bogus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        QString error;
        // EXPECT rather than ASSERT, so a line that wrongly parses still lets the remaining lines
        // run.
        EXPECT_FALSE(parse(c.options, &error).has_value());
        // The message only has to contain the option name, so the wording around it is free.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
    }
}

TEST_F(StepOptionsTest, WarnsOfAWatermarkFontThatIsNotInstalled)
{
    // Returns the warning for a line, or "parse failed" when the line does not parse, so a
    // rejected line cannot pass as an empty warning.
    const auto warningFor = [this](const QStringList &options) {
        const auto o = parse(options);
        return o ? MissingFontWarning(o->steps) : QStringLiteral("parse failed");
    };
    // The family name contains spaces, so it is passed as one argument and the warning must quote
    // it whole.
    const QString missing = warningFor({"--wm-text", "x", "--wm-font", "Velmoz No Such Font"});
    EXPECT_TRUE(missing.contains(QStringLiteral("Velmoz No Such Font"))) << missing.toStdString();
    EXPECT_FALSE(missing.contains(u'\n')) << "one line";

    // Takes the first installed family, so the test needs at least one font on the machine; the
    // ASSERT stops it here otherwise.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    EXPECT_EQ(warningFor({"--wm-text", "x", "--wm-font", installed}), QString());
    EXPECT_EQ(warningFor({"--wm-text", "x"}), QString()) << "the engine's own font needs no warning";
    EXPECT_EQ(warningFor({}), QString()) << "no text watermark, no font";
}

} // namespace
