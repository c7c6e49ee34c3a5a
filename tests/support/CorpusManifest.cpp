/*
 * Reads the shared corpus's tab-separated manifest into one entry per row, turns an entry into a
 * printable and test-safe name, and holds two fixed lists of files whose outcome on this machine
 * differs from the manifest's expectation, each with the reason.
 */
#include "support/CorpusManifest.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

std::vector<CorpusEntry> ReadCorpusManifest()
{
    std::vector<CorpusEntry> entries;
    QFile manifest(CorpusPath(QStringLiteral("MANIFEST.tsv")));
    // A missing or unreadable manifest gives an empty list, so a test parameterised over it gets
    // no cases rather than an error.
    if (!manifest.open(QIODevice::ReadOnly))
        return entries;
    // Anchored at the end of the identify column, so "JPEG 12x8" yields 12 and 8 while a column
    // without a trailing size leaves identifySize invalid.
    const QRegularExpression size(QStringLiteral("(\\d+)x(\\d+)$"));
    // The first line holds the column names and is skipped unread.
    manifest.readLine(); // column names
    while (!manifest.atEnd()) {
        // trimmed() also strips trailing tabs, so a row whose last columns are empty splits into
        // fewer parts and falls under the nine-column check below.
        const QStringList cols = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
        if (cols.size() < 9)
            continue;
        CorpusEntry entry;
        entry.path = cols[0];
        entry.expect = cols[3];
        // The first word of the identify column, e.g. "JPEG" from "JPEG 12x8".
        entry.identifyFormat = cols[7].trimmed().section(u' ', 0, 0);
        const auto match = size.match(cols[7].trimmed());
        if (match.hasMatch())
            entry.identifySize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        // toInt() gives 0 for text that is no number, the same as the field's default.
        entry.identifyFrames = cols[8].toInt();
        // Only the exact text "0" in this column counts as read.
        entry.identifyRead = cols[5].trimmed() == u"0";
        entries.push_back(entry);
    }
    return entries;
}

void PrintTo(const CorpusEntry &entry, std::ostream *os)
{
    *os << entry.path.toStdString();
}

// Every byte that is not a letter or digit becomes "_", so "jpeg/a-b.jpg" gives "jpeg_a_b_jpg";
// two paths differing only in such bytes get the same name.
std::string CorpusTestName(const CorpusEntry &entry)
{
    std::string name = entry.path.toStdString();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

const std::map<QString, const char *> &UnreadableCorpusFiles()
{
    // Built once, on the first call, and shared by every later caller.
    static const std::map<QString, const char *> files = {
        {QStringLiteral("jpeg/libjpeg-turbo/monkey12.jpg"), "12-bit JPEG: Debian's libjpeg-turbo is built for 8-bit samples"},
        {QStringLiteral("tiff/image-tiff/gradient-1c-64b.tiff"), "64-bit integer samples: libtiff and ImageMagick have no reader"},
        {QStringLiteral("tiff/image-tiff/gradient-3c-64b.tiff"), "64-bit integer samples: libtiff and ImageMagick have no reader"},
        {QStringLiteral("tiff/libtiff/testfax3_bug54_1dnoEOL.tif"), "G3 without EOL codes: libtiff's decoder rejects it"},
        {QStringLiteral("tiff/libtiff/testfax3_bug_513.tiff"), "G3 data libtiff's decoder rejects"},
    };
    return files;
}

const std::map<QString, const char *> &SoundCorpusFilesMarkedInvalid()
{
    // Built once, on the first call, like the list above.
    static const std::map<QString, const char *> files = {
        {QStringLiteral("malformed/tiff/image-rs-cmyk_u8_trunc_case.tif"),
         "its strip is shorter than declared only by padding: libtiff and ImageMagick read every row"},
    };
    return files;
}
