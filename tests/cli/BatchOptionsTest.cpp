/*
 * Tests ParseBatchOptions, which turns command-line words into a BatchOptions value, or into an
 * empty optional and an error message naming the option at fault.
 */
#include "cli/BatchOptions.h"

#include <gtest/gtest.h>

namespace {

std::optional<BatchOptions> parse(const QString &line, QString *error = nullptr)
{
    QString message;
    // Splitting on spaces with empty parts skipped means no test argument can contain a space.
    auto options = ParseBatchOptions(line.split(u' ', Qt::SkipEmptyParts), message);
    if (error)
        *error = message;
    return options;
}

TEST(BatchOptions, FillTheRecordsTheWayTheWindowWould)
{
    // -f tif selects the TIFF record, so --compression, --jpeg-quality, --color-mode and
    // --strip-exif land in TTiffFormatInfo; 102030 reads as red 10, green 20, blue 30 and is
    // stored reversed as 0x00302010.
    const auto o = parse(QStringLiteral("-o out -f tif --size 1024x768 --rule pad --mode shrink --filter bicubic "
                                        "--background 102030 --compression 7 --jpeg-quality 55 --color-mode 1 "
                                        "--strip-exif --name text:Trip --suffix counter --on-conflict skip a.jpg dir"));
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->format, ifTiff);
    EXPECT_EQ(o->box, QSize(1024, 768));
    EXPECT_EQ(o->rule, rrFitAndPad);
    EXPECT_EQ(o->mode, rmOnlyShrink);
    EXPECT_EQ(o->filter, rfBicubic);
    EXPECT_EQ(o->background, 0x00302010u) << "stored as 0x00BBGGRR";
    const auto &tiff = std::get<TTiffFormatInfo>(o->formatRecord);
    EXPECT_EQ(tiff.Compression, 7);
    EXPECT_EQ(tiff.JpegQuality, 55);
    EXPECT_EQ(tiff.ColorMode, 1);
    EXPECT_FALSE(tiff.KeepExif);
    EXPECT_EQ(o->prefix, 1);
    EXPECT_EQ(o->nameText, QStringLiteral("Trip"));
    EXPECT_EQ(o->suffix, 1);
    EXPECT_EQ(o->onConflict, caSkip);
    EXPECT_EQ(o->sources, (QStringList{"a.jpg", "dir"}));

    // With -f pdf, page size 8 fills the PDF record with 612 by 792, and the word after
    // --one-document becomes the document name.
    const auto pdf = parse(QStringLiteral("-o out -f pdf --page-size 8 --one-document Album x.jpg"));
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(std::get<TPdfFormatInfo>(pdf->formatRecord).PageW, 612);
    EXPECT_EQ(std::get<TPdfFormatInfo>(pdf->formatRecord).pageH, 792);
    EXPECT_EQ(pdf->documentName, QStringLiteral("Album"));
}

TEST(BatchOptions, UsageErrorsNameTheBadOption)
{
    // Each line must fail with a message containing the named option: options limited to some
    // formats fail with any other format, --size and --percent conflict, and --unit mm needs
    // --resolution.
    const struct {
        const char *line;
        const char *mentions;
    } cases[] = {
        {"-o out --quality 101 a.jpg", "--quality"},
        {"-o out --size 1024 a.jpg", "--size"},
        {"-o out -f webp a.jpg", "-f"},
        {"-o out --bogus a.jpg", "--bogus"},
        {"-o out --rule", "--rule"},
        {"a.jpg", "-o"},
        {"-o out", "source"},
        {"-o out --size 10x10 --percent 50 a.jpg", "--percent"},
        {"-o out -f png --one-document X a.jpg", "--one-document"},
        {"-o out --background red a.jpg", "--background"},
        {"-o out --unit mm --size 10x10 a.jpg", "--resolution"},
        {"-o out -f pdf --compression 8 a.jpg", "--compression"},
        {"-o out -f png --quality 80 a.jpg", "--quality"},
        {"-o out -f png --progressive a.jpg", "--progressive"},
        {"-o out -f bmp --strip-exif a.jpg", "--strip-exif"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QString error;
        EXPECT_FALSE(parse(QString::fromUtf8(c.line), &error).has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
    }
    // --help alone is no error: it parses to options with help set, without -o or sources.
    const auto help = parse(QStringLiteral("--help"));
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->help);
}

} // namespace
