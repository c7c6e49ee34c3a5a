// What one frame of a long animation or multi-page file costs as the file grows: a GIF and a
// TIFF of 20, 1,000 and 10,000 small frames, each converted through velmoz-batch's own job to one
// PNG per frame and to one TIFF document. Prints the time per frame and its ratio to the cost
// at 20 frames (the best of three batches of 10,000 frames); a reader that replays the frames
// before each one shows a ratio that grows with the length. Prints figures only.
//
//   bench/frame_bench
#include "cli/BatchJob.h"
#include "imaging/io/ImageIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLengths[] = {20, 1000, 10000};

// Frame k: 16 x 16 pixels of a pattern of its own, the same on every run.
QImage frame(int k)
{
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb((x * 16 + k) & 0xFF, (y * 16 + k / 256) & 0xFF, ((x ^ y) * 8 + k * 7) & 0xFF));
    return image;
}

QString makeSource(const QString &path, int frames)
{
    std::unique_ptr<DocumentFile> document;
    IOContext context;
    bool ok = DocumentFile::create(path, IOParams{}, document).ok();
    for (int k = 0; ok && k < frames; ++k) {
        WorkImage image;
        image.Bitmap = frame(k);
        ok = document->addPage(image, context).ok();
    }
    if (!ok || !document->finish(context).ok()) {
        std::fprintf(stderr, "frame_bench: cannot write %s\n", path.toUtf8().constData());
        std::exit(2);
    }
    return path;
}

// Runs the job in an empty output folder; the time in ms.
double runJob(const QStringList &arguments, const QString &output)
{
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    QString error;
    const std::optional<BatchOptions> options = ParseBatchOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "frame_bench: %s\n", error.toUtf8().constData());
        std::exit(2);
    }
    BatchPrompts prompts(caRename, false, true);
    const Clock::time_point start = Clock::now();
    const int status = RunBatch(*options, prompts);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (status != beAllConverted) {
        std::fprintf(stderr, "frame_bench: the job ended with status %d\n", status);
        std::exit(2);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // In memory where the machine offers it: the disk's own pauses (journal commits, write-back)
    // would land on some figures and not others, and the reading is what is measured.
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir work(QDir(memory).exists() ? memory + QStringLiteral("/frame_bench-XXXXXX")
                                             : QDir::tempPath() + QStringLiteral("/frame_bench-XXXXXX"));
    const QString output = work.filePath(QStringLiteral("out"));
    struct Job {
        const char *title;
        QStringList arguments;
    };
    const Job jobs[] = {
        {"per-file job, a PNG per frame", {QStringLiteral("-f"), QStringLiteral("png")}},
        {"one TIFF document", {QStringLiteral("-f"), QStringLiteral("tif"), QStringLiteral("--one-document"),
                               QStringLiteral("Document")}},
    };
    double worst = 0;
    for (const char *format : {"gif", "tif"}) {
        std::printf("\n%s sources of 16 x 16 frames\n", format);
        QStringList sources;
        for (const int length : kLengths)
            sources << makeSource(work.filePath(QStringLiteral("frames-%1.%2").arg(length).arg(QLatin1String(format))), length);
        for (const Job &job : jobs) {
            std::printf("  %s\n", job.title);
            double first = 0;
            for (qsizetype i = 0; i < sources.size(); ++i) {
                const QStringList arguments = QStringList{QStringLiteral("-q"), QStringLiteral("-o"), output} +
                                              job.arguments + QStringList{sources[i]};
                // Every figure rests on as many frames: a short file runs as often as it takes to
                // make 10,000, and the best of three such batches is kept. The same number of
                // samples for every length keeps the best of many short runs from looking
                // cheaper than the best of a few long ones.
                const int runsPerBatch = std::max(1, kLengths[std::size(kLengths) - 1] / kLengths[i]);
                double perFrame = 0;
                for (int batch = 0; batch < 3; ++batch) {
                    double ms = 0;
                    for (int run = 0; run < runsPerBatch; ++run)
                        ms += runJob(arguments, output);
                    ms /= double(runsPerBatch) * kLengths[i];
                    perFrame = batch == 0 ? ms : std::min(perFrame, ms);
                }
                if (i == 0)
                    first = perFrame;
                const double ratio = perFrame / first;
                if (i > 0 && ratio > worst)
                    worst = ratio;
                std::printf("    %6d frames: %8.3f ms a frame, %5.2f x the cost at %d\n", kLengths[i], perFrame, ratio,
                            kLengths[0]);
            }
        }
    }
    std::printf("\nlargest ratio to the cost at %d frames: %.2f (target 1.5)\n", kLengths[0], worst);
    return 0;
}
