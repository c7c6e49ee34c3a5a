// PDF documents, checked with poppler's pdfinfo, pdfimages and pdftoppm.
#include "imaging/io/Codecs.h"
#include "imaging/proc/ColorReduction.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs a tool to completion and returns its standard output. It waits up to 60 seconds. A crash or
// a non-zero exit code is recorded as a test failure that shows the tool's standard error, but the
// output is still returned, so later checks fail on empty text rather than stopping the test.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The value of a "Key:   value" line of pdfinfo's report.
QString infoField(const QString &report, const QString &key)
{
    // The key is escaped so that keys with spaces, such as "Page size", match literally.
    // MultilineOption lets ^ and $ anchor each report line. For "Page size:      595 x 842 pts
    // (A4)" this yields "595 x 842 pts (A4)". A missing key gives an empty string, not an error.
    const QRegularExpression line("^" + QRegularExpression::escape(key) + ":\\s*(.*)$", QRegularExpression::MultilineOption);
    return line.match(report).captured(1).trimmed();
}

// pdfimages -list rows: page num type width height color comp bpc enc ...
QList<QStringList> imageList(const QString &path)
{
    QList<QStringList> rows;
    // pdfimages -list prints a heading line and a line of dashes before the image rows, so parsing
    // starts at the third line. Splitting on spaces with SkipEmptyParts turns the aligned columns
    // into fields: 0 page, 3 width, 4 height, 5 colour, 7 bits per component, 8 encoding.
    const QStringList lines = run("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i)
        rows.append(lines[i].split(' ', Qt::SkipEmptyParts));
    return rows;
}

// The picture poppler decodes from the PDF's only image, with its own filters.
QImage extractedImage(const QString &path, const QString &folder)
{
    // pdfimages numbers its outputs from 000, so the single image in the document lands in
    // image-000.png. It is converted to ARGB32 to match the format the expected pictures are
    // compared in.
    run("pdfimages", {"-png", path, folder + "/image"});
    return QImage(folder + "/image-000.png").convertToFormat(QImage::Format_ARGB32);
}

// The page rendered at 72 dpi, one pixel a point.
QImage render(const QString &path, const QString &folder)
{
    // -singlefile drops the page-number suffix, so the render is always page.png. Only the first
    // page is rendered.
    run("pdftoppm", {"-r", "72", "-png", "-singlefile", path, folder + "/page"});
    return QImage(folder + "/page.png").convertToFormat(QImage::Format_ARGB32);
}

QByteArray writePdf(const WorkImage &image)
{
    return WriteToMemory(PdfCodec(), image);
}

// Long runs, long literal stretches and runs of two: the cases of the run-length coding.
QImage runLengthPicture()
{
    QImage image(300, 4, QImage::Format_Grayscale8);
    // Row 0 is one run of 300 sevens. Row 1 alternates 255 with x % 251, so neighbours never
    // repeat. Row 2 yields each value twice, for example 0,0,3,3,6,6. Row 3 is 299 bytes of 90
    // closed by a single 91.
    for (int x = 0; x < 300; ++x) {
        image.scanLine(0)[x] = 7;
        image.scanLine(1)[x] = uchar(x % 2 ? 255 : x % 251);
        image.scanLine(2)[x] = uchar((x / 2) * 3 % 256);
        image.scanLine(3)[x] = uchar(x < 299 ? 90 : 91);
    }
    return image;
}

// A source picture with what pdfimages should list for it. `colour` and `bits` are checked only
// for codings that keep the picture's own colour model, so not for fax or JPEG.
struct BitmapCase {
    const char *name;
    QImage bitmap;
    const char *colour; // pdfimages' colour column when stored without JPEG
    int bits;
};

std::vector<BitmapCase> bitmaps()
{
    // The first four cases derive from one RGB pattern, so they show the same picture at different
    // colour depths.
    const QImage pattern = TestPattern(41, 27, QImage::Format_RGB32);
    return {
        {"Mono", ConvertToPalette(pattern, 2), "gray", 1},
        {"Palette", ConvertToPalette(pattern, 16), "index", 8},
        {"Gray", pattern.convertToFormat(QImage::Format_Grayscale8), "gray", 8},
        {"Rgb", pattern, "rgb", 8},
        {"Argb", TestPattern(41, 27, QImage::Format_ARGB32), "rgb", 8},
        {"Runs", runLengthPicture(), "gray", 8},
    };
}

struct CompressionCase {
    int code;
    const char *encoding; // pdfimages' enc column
    const char *filter;
};

// The order matters. The test is parameterised by index into this table, and tableName's names
// array follows the same order. A null filter means no filter name is searched for in the bytes,
// as with uncompressed data.
const CompressionCase kCompressions[] = {
    {pdfNone, "image", nullptr},
    {pdfRunLength, "image", "/RunLengthDecode"},
    {pdfG4, "ccitt", "/CCITTFaxDecode"},
    {pdfG3TwoD, "ccitt", "/CCITTFaxDecode"},
    {pdfJpeg, "jpeg", "/DCTDecode"},
    {pdfLzw, "image", "/LZWDecode"},
};

// The tuple is (index into bitmaps(), index into kCompressions). Every bitmap is crossed with
// every coding.
class PdfCompressionTable : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PdfCompressionTable, PopplerReadsTheAskedEncodingAndRendersThePicture)
{
    const BitmapCase bitmap = bitmaps()[std::size_t(std::get<0>(GetParam()))];
    const CompressionCase compression = kCompressions[std::get<1>(GetParam())];
    WorkImage image;
    image.Bitmap = bitmap.bitmap;
    // A page of the picture's size in points renders pixel for pixel at 72 dpi.
    image.Params.Pdf.PaperWidth = bitmap.bitmap.width();
    image.Params.Pdf.PaperHeight = bitmap.bitmap.height();
    image.Params.Pdf.Compression = compression.code;
    image.Params.Pdf.JpegQuality = 95;
    const QByteArray bytes = writePdf(image);
    // A plain substring search of the written bytes: the PDF must name the decode filter of the
    // coding asked for.
    if (compression.filter) {
        EXPECT_TRUE(bytes.contains(compression.filter));
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("out.pdf");
    WriteTestFile(path, bytes);

    const QString info = run("pdfinfo", {path});
    EXPECT_EQ(infoField(info, "Pages"), "1");
    // For the 41 x 27 pattern this expects "41 x 27 pts". The check is exact, so any paper-name
    // suffix would fail it; none is expected at these sizes.
    EXPECT_EQ(infoField(info, "Page size"),
              QStringLiteral("%1 x %2 pts").arg(bitmap.bitmap.width()).arg(bitmap.bitmap.height()));

    const bool fax = compression.code == pdfG4 || compression.code == pdfG3TwoD;
    const bool jpeg = compression.code == pdfJpeg;
    const QList<QStringList> images = imageList(path);
    ASSERT_EQ(images.size(), 1);
    const QStringList &row = images[0];
    ASSERT_GE(row.size(), 9);
    EXPECT_EQ(row[3].toInt(), bitmap.bitmap.width());
    EXPECT_EQ(row[4].toInt(), bitmap.bitmap.height());
    EXPECT_EQ(row[8], compression.encoding);
    // Fax coding stores one bit of grey whatever the source. JPEG keeps grey sources grey and
    // stores every other source, palettes included, as RGB. Its depth is not checked. All other
    // codings must keep the source's colour model and depth.
    if (fax) {
        EXPECT_EQ(row[5], "gray");
        EXPECT_EQ(row[7].toInt(), 1);
    } else if (jpeg) {
        const bool grey = QString(bitmap.colour) == "gray";
        EXPECT_EQ(row[5], grey ? "gray" : "rgb");
    } else {
        EXPECT_EQ(row[5], bitmap.colour);
        EXPECT_EQ(row[7].toInt(), bitmap.bits);
    }

    // Fax can only hold two colours, so the reference is the source reduced to a two-entry
    // palette. Both steps of conversion bring palette, grey and RGB sources to the same ARGB32
    // form as the extracted image.
    QImage expected = fax ? ConvertToPalette(bitmap.bitmap, 2) : bitmap.bitmap;
    expected = expected.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    // The stored picture, decoded by poppler: exact unless JPEG.
    const QImage extracted = extractedImage(path, folder.path());
    if (jpeg) { // dithered palettes lose most under chroma subsampling
        EXPECT_LT(MeanChannelDifference(extracted, expected), 16.0);
    } else {
        EXPECT_EQ(MaxChannelDifference(extracted, expected), 0);
    }
    // The page as a viewer shows it must not depend on the coding: the same page stored without
    // compression renders the same. (poppler resamples even at one pixel a point, so the render
    // is not compared with the bitmap itself.)
    WorkImage plain = image;
    // The uncompressed twin gets the same two-colour picture for fax, so the only difference
    // between the two documents is the coding. The renders can then be compared exactly.
    plain.Bitmap = fax ? ConvertToPalette(bitmap.bitmap, 2) : bitmap.bitmap;
    plain.Params.Pdf.Compression = pdfNone;
    QTemporaryDir plainFolder;
    WriteTestFile(plainFolder.filePath("plain.pdf"), writePdf(plain));
    const QImage rendered = render(path, folder.path());
    const QImage plainRendered = render(plainFolder.filePath("plain.pdf"), plainFolder.path());
    if (jpeg) {
        EXPECT_LT(MeanChannelDifference(rendered, plainRendered), 16.0);
    } else {
        EXPECT_EQ(MaxChannelDifference(rendered, plainRendered), 0);
    }
}

std::string tableName(const testing::TestParamInfo<std::tuple<int, int>> &info)
{
    const char *names[] = {"None", "RunLength", "G4", "G3TwoD", "Jpeg", "Lzw"};
    // For example, parameter (1, 4) names the test Palette_Jpeg.
    return std::string(bitmaps()[std::size_t(std::get<0>(info.param))].name) + "_" + names[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(BitmapsAndCompressions, PdfCompressionTable,
                         testing::Combine(testing::Range(0, 6), testing::Range(0, 6)), tableName);

// The picture fills the paper as far as its aspect ratio allows, centred, scaled up or down.
TEST(PdfPage, PictureIsFittedAndCentredOnTheDefaultPaper)
{
    struct Case {
        QSize picture;
        QRect drawn; // where the picture must land on the 595 x 842 page
    };
    // These follow from fitting on 595 x 842. 100 x 50 scales by 5.95 to 595 x 297.5, centred at y
    // = 272.25. 2000 x 4000 scales by 842/4000 to 421 x 842, centred at x = 87.
    const Case cases[] = {
        {{100, 50}, QRect(0, 272, 595, 298)},   // scaled up to the width
        {{2000, 4000}, QRect(87, 0, 421, 842)}, // scaled down to the height
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture.width());
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        WorkImage image;
        image.Bitmap = picture;
        QTemporaryDir folder;
        const QString path = folder.filePath("page.pdf");
        WriteTestFile(path, writePdf(image));
        EXPECT_EQ(infoField(run("pdfinfo", {path}), "Page size"), "595 x 842 pts (A4)");
        const QImage page = render(path, folder.path());
        ASSERT_EQ(page.size(), QSize(595, 842));
        // The rectangle is shrunk by two pixels so that the sampled points avoid the edge pixels
        // that resampling blends with the paper.
        const QRect inner = c.drawn.adjusted(2, 2, -2, -2);
        for (const QPoint &p : {inner.topLeft(), inner.bottomRight(), inner.center()}) {
            const QRgb pixel = page.pixel(p); // downscaling may round by one step
            EXPECT_NEAR(qRed(pixel), 200, 1) << p.x() << "," << p.y();
            EXPECT_NEAR(qGreen(pixel), 30, 1) << p.x() << "," << p.y();
            EXPECT_NEAR(qBlue(pixel), 30, 1) << p.x() << "," << p.y();
        }
        // Points are taken two pixels outside the picture and in two page corners. Those that fall
        // off the page or inside the picture are skipped. In the first case the outer top-left
        // corner is at y -2 and is dropped.
        const QRect outer = c.drawn.adjusted(-2, -2, 2, 2);
        for (const QPoint &p : {QPoint(1, 1), QPoint(593, 840), outer.topLeft(), outer.bottomRight()})
            if (QRect(0, 0, 595, 842).contains(p) && !c.drawn.contains(p)) {
                EXPECT_EQ(page.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
            }
    }
}

TEST(PdfInfo, DocumentInformationIsWrittenAsTextStrings)
{
    WorkImage image;
    image.Bitmap = TestPattern(10, 10, QImage::Format_RGB32);
    PdfWriteParams &pdf = image.Params.Pdf;
    // Parentheses and backslashes are the characters a PDF literal string must escape. The
    // accented and CJK characters need Unicode text strings. Each must come back unchanged.
    pdf.Title = QString::fromUtf8("Über (Sommer) \\ 夏");
    pdf.Author = QStringLiteral("Ann (the) Author");
    pdf.Subject = QStringLiteral("Back\\slash");
    pdf.Keywords = QStringLiteral("one, two");
    pdf.Creator = QStringLiteral("Velmoz");
    pdf.Producer = QString::fromUtf8("Prödücer");
    QTemporaryDir folder;
    const QString path = folder.filePath("info.pdf");
    WriteTestFile(path, writePdf(image));
    // -enc UTF-8 makes pdfinfo print the strings as UTF-8, which is how run() decodes its output.
    const QString info = run("pdfinfo", {"-enc", "UTF-8", path});
    EXPECT_EQ(infoField(info, "Title"), pdf.Title);
    EXPECT_EQ(infoField(info, "Author"), pdf.Author);
    EXPECT_EQ(infoField(info, "Subject"), pdf.Subject);
    EXPECT_EQ(infoField(info, "Keywords"), pdf.Keywords);
    EXPECT_EQ(infoField(info, "Creator"), pdf.Creator);
    EXPECT_EQ(infoField(info, "Producer"), pdf.Producer);
    // No creation date was given, so the writer must supply one itself.
    EXPECT_FALSE(infoField(info, "CreationDate").isEmpty());
    EXPECT_EQ(infoField(info, "PDF version"), "1.4");
}

TEST(PdfDocument, PagesAreWrittenInOrder)
{
    IOParams params;
    params.Pdf.Compression = pdfLzw;
    params.Pdf.Title = QStringLiteral("Album");
    MemorySink sink;
    // The multi-page path: createDocument, then one addPage per picture, then finish, which
    // completes the bytes in the sink. The params given here apply to the whole document.
    auto document = PdfCodec().createDocument(sink, params);
    ASSERT_TRUE(document);
    IOContext context;
    const QSize sizes[] = {{30, 20}, {15, 40}, {50, 50}};
    for (const QSize &size : sizes) {
        WorkImage image;
        image.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_RGB32);
        ASSERT_TRUE(document->addPage(image, context).ok());
    }
    ASSERT_TRUE(document->finish(context).ok());
    QTemporaryDir folder;
    const QString path = folder.filePath("album.pdf");
    WriteTestFile(path, sink.bytes());
    const QString info = run("pdfinfo", {path});
    EXPECT_EQ(infoField(info, "Pages"), "3");
    EXPECT_EQ(infoField(info, "Title"), "Album");
    const QList<QStringList> images = imageList(path);
    ASSERT_EQ(images.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Column 0 is the page number. Matching page i + 1 with sizes[i] shows that the pages keep
        // the order they were added in.
        EXPECT_EQ(images[i][0].toInt(), i + 1);
        EXPECT_EQ(QSize(images[i][3].toInt(), images[i][4].toInt()), sizes[i]);
    }
}

TEST(PdfDocument, ADocumentWithoutPagesHasOneBlankPage)
{
    IOParams params;
    params.Pdf.PaperWidth = 612;
    params.Pdf.PaperHeight = 792;
    MemorySink sink;
    auto document = PdfCodec().createDocument(sink, params);
    IOContext context;
    // finish is called without any addPage. It must still produce a valid document with one blank
    // page at the requested paper size, which pdfinfo names letter.
    ASSERT_TRUE(document->finish(context).ok());
    QTemporaryDir folder;
    const QString path = folder.filePath("empty.pdf");
    WriteTestFile(path, sink.bytes());
    const QString info = run("pdfinfo", {path});
    EXPECT_EQ(infoField(info, "Pages"), "1");
    EXPECT_EQ(infoField(info, "Page size"), "612 x 792 pts (letter)");
}

TEST(PdfCodec, AbortFromTheCallbackStopsTheWrite)
{
    for (int code : {pdfNone, pdfG4, pdfLzw}) {
        SCOPED_TRACE(code);
        WorkImage image;
        image.Bitmap = TestPattern(64, 300, QImage::Format_RGB32);
        image.Params.Pdf.Compression = code;
        MemorySink sink;
        // The lambda cannot name the context it is passed to, so it reaches it through `self`.
        // `self` is captured by reference and assigned once the context exists.
        IOContext *self = nullptr;
        IOContext context([&](int percent) {
            // Aborting once progress reaches 30 percent must end the write with Aborted rather
            // than with a finished document. This is checked for each of the three codings.
            if (percent >= 30)
                self->abort();
        });
        self = &context;
        EXPECT_EQ(PdfCodec().write(image, sink, context).status, IOStatus::Aborted);
    }
}

TEST(PdfCodec, PdfFilesAreNotRead)
{
    WorkImage image;
    image.Bitmap = TestPattern(4, 4, QImage::Format_RGB32);
    const QByteArray pdf = writePdf(image);
    WorkImage out;
    IOContext context;
    // The codec only writes PDF: even its own output is refused with CannotOpen.
    EXPECT_EQ(PdfCodec().read(pdf, ReadOptions(), out, context).status, IOStatus::CannotOpen);
}

} // namespace
