// How closely shrink-on-load matches a full decode: runs velmoz-batch's own job J1 (JPEG to
// JPEG, fitted into 1024 x 768, quality 80) on every photo of a set twice, once decoding each
// photo at the reduced scale the engine picks and once at full size, and prints, per set, the
// mean absolute difference of the two outputs in levels of 255 per channel: the mean over the
// photos and the worst photo. The outputs are read back with libjpeg itself, not our reader.
//
//   bench/shrink_on_load_bench [--keep DIR] [--each] SET_DIR...
//
//   --keep DIR   leaves the outputs in DIR/<set>/shrunk and DIR/<set>/full, to look at
//   --each       prints every photo's difference too
#include "cli/BatchJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

const QStringList kJob = {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("jpg"), QStringLiteral("--size"),
                          QStringLiteral("1024x768"), QStringLiteral("--quality"), QStringLiteral("80")};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Decoded with libjpeg's defaults to RGB; empty when the file cannot be read.
Pixels readJpeg(const QString &path)
{
    Pixels pixels;
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return pixels;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    pixels.width = int(cinfo.output_width);
    pixels.height = int(cinfo.output_height);
    pixels.rgb.resize(std::size_t(pixels.width) * std::size_t(pixels.height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &pixels.rgb[std::size_t(cinfo.output_scanline) * std::size_t(pixels.width) * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return pixels;
}

// Mean absolute difference per channel, in levels; negative when the sizes differ.
double meanDifference(const Pixels &a, const Pixels &b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return -1;
    long long sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return double(sum) / double(a.rgb.size());
}

bool runJob(const QStringList &photos, const QString &out, bool shrinkOnLoad)
{
    QStringList arguments = kJob;
    arguments << QStringLiteral("-o") << out;
    if (!shrinkOnLoad)
        arguments << QStringLiteral("--no-shrink-on-load");
    arguments << photos;
    QString error;
    const std::optional<BatchOptions> options = ParseBatchOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "shrink_on_load_bench: %s\n", error.toUtf8().constData());
        return false;
    }
    BatchPrompts prompts(options->onConflict, options->cancelOnLargeOutput, true);
    return RunBatch(*options, prompts) == beAllConverted;
}

// Prints the set's line; false when a job or an output failed.
bool measureSet(const QString &set, const QString &work, bool each)
{
    const QDir source(set);
    QStringList photos;
    for (const QString &name : source.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos << source.absoluteFilePath(name);
    const QString name = QFileInfo(QDir::cleanPath(set)).fileName();
    if (photos.isEmpty()) {
        std::fprintf(stderr, "shrink_on_load_bench: no *.jpg in %s\n", qPrintable(set));
        return false;
    }
    const QString shrunk = work + u'/' + name + QStringLiteral("/shrunk");
    const QString full = work + u'/' + name + QStringLiteral("/full");
    if (!runJob(photos, shrunk, true) || !runJob(photos, full, false))
        return false;

    double sum = 0, worst = -1;
    QString worstName;
    for (const QString &photo : photos) {
        const QString output = QFileInfo(photo).fileName();
        const double difference =
            meanDifference(readJpeg(shrunk + u'/' + output), readJpeg(full + u'/' + output));
        if (difference < 0) {
            std::fprintf(stderr, "shrink_on_load_bench: the outputs of %s differ in size or are missing\n",
                         qPrintable(photo));
            return false;
        }
        if (each)
            std::printf("  %-40s %.3f\n", qPrintable(output), difference);
        sum += difference;
        if (difference > worst) {
            worst = difference;
            worstName = output;
        }
    }
    std::printf("%s: %lld photos, mean absolute difference %.3f levels of 255 per channel, worst %.3f (%s)\n",
                qPrintable(name), static_cast<long long>(photos.size()), sum / double(photos.size()), worst,
                qPrintable(worstName));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString keep;
    bool each = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(u"--")) {
        const QString option = arguments.takeFirst();
        if (option == u"--keep" && !arguments.isEmpty())
            keep = arguments.takeFirst();
        else if (option == u"--each")
            each = true;
        else
            arguments.clear();
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: shrink_on_load_bench [--keep DIR] [--each] SET_DIR...\n");
        return 2;
    }
    QTemporaryDir temporary;
    const QString work = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    bool ok = true;
    for (const QString &set : arguments)
        ok = measureSet(set, work, each) && ok;
    return ok ? 0 : 1;
}
