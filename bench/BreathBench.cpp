// How live the window stays while the engine converts large photos: the longest time the engine
// goes without letting the user interface breathe (UserPrompts::processEvents, at most 50 ms
// apart by design), and how long a job takes to end once Cancel is pressed (at most 100 ms).
// Runs velmoz-batch's own job, with prompts that time every breath and press Cancel at a chosen
// one, on two jobs: fit into 1024 x 768, and at the original size. Prints figures only.
//
//   bench/breath_bench [photo.jpg ...]   (five synthetic 8000 x 6000 photos when none is given)
#include "cli/BatchJob.h"
#include "imaging/io/ImageIO.h"

#include "SyntheticPhoto.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The user in front of the window: breathes when asked, timing every breath, and presses Cancel
// at breath number `cancelAt` (0: never).
class TimedPrompts : public BatchPrompts {
public:
    explicit TimedPrompts(int cancelAt) : BatchPrompts(caRename, false, true), cancelAt_(cancelAt) {}

    void processEvents() override
    {
        const Clock::time_point now = Clock::now();
        breaths.push_back(now);
        if (int(breaths.size()) == cancelAt_) {
            pressed = true;
            pressedAt = now;
        }
    }
    bool isCancel() override { return pressed || BatchPrompts::isCancel(); }
    // Where the window shows the job ended; the engine lets go of its work image later.
    void closeProgress() override
    {
        closedAt = Clock::now();
        BatchPrompts::closeProgress();
    }

    std::vector<Clock::time_point> breaths;
    bool pressed = false;
    Clock::time_point pressedAt;
    Clock::time_point closedAt;

private:
    int cancelAt_;
};

struct Run {
    explicit Run(int cancelAt) : prompts(cancelAt) {}
    Clock::time_point start;
    Clock::time_point end;
    TimedPrompts prompts;
};

void runJob(const QStringList &arguments, const QString &output, Run &run)
{
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    QString error;
    const std::optional<BatchOptions> options = ParseBatchOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "breath_bench: %s\n", error.toUtf8().constData());
        std::exit(2);
    }
    run.start = Clock::now();
    RunBatch(*options, run.prompts);
    run.end = Clock::now();
}

void measure(const char *title, const QStringList &arguments, const QString &output)
{
    std::printf("\n%s\n", title);
    Run full(0);
    runJob(arguments, output, full);
    const std::vector<Clock::time_point> &breaths = full.prompts.breaths;
    if (breaths.empty()) {
        std::printf("  no breath at all in %.0f ms\n", msBetween(full.start, full.end));
        return;
    }

    // Gaps between breaths, and from the job's start to the first and from the last to its end.
    struct Gap {
        double ms;
        double at; // ms into the job where the gap begins
        int after; // the breath it follows, 0 for the job's start
    };
    std::vector<Gap> gaps;
    Clock::time_point previous = full.start;
    for (std::size_t k = 0; k <= breaths.size(); ++k) {
        const Clock::time_point next = k < breaths.size() ? breaths[k] : full.end;
        gaps.push_back({msBetween(previous, next), msBetween(full.start, previous), int(k)});
        previous = next;
    }
    std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.ms > b.ms; });
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](const Gap &gap) { return gap.ms > 50; });
    std::printf("  job %.0f ms, %zu breaths, %td gaps over 50 ms; longest gaps:\n", msBetween(full.start, full.end),
                breaths.size(), over);
    for (std::size_t k = 0; k < std::min<std::size_t>(5, gaps.size()); ++k)
        std::printf("    %7.1f ms after breath %d of %zu (at %.0f ms)\n", gaps[k].ms, gaps[k].after, breaths.size(),
                    gaps[k].at);

    // Cancel at breaths spread over the whole job.
    constexpr int kPoints = 12;
    double worst = 0;
    std::printf("  Cancel pressed at breath -> progress closed, job ended after:\n");
    for (int point = 1; point <= kPoints; ++point) {
        const int at = std::max(1, int(breaths.size() * point / (kPoints + 1)));
        Run cancelled(at);
        runJob(arguments, output, cancelled);
        if (!cancelled.prompts.pressed) {
            std::printf("    %5d: the job ended before it\n", at);
            continue;
        }
        const double latency = msBetween(cancelled.prompts.pressedAt, cancelled.end);
        worst = std::max(worst, latency);
        std::printf("    %5d (at %6.0f ms): %6.1f ms, %6.1f ms\n", at,
                    msBetween(cancelled.start, cancelled.prompts.pressedAt),
                    msBetween(cancelled.prompts.pressedAt, cancelled.prompts.closedAt), latency);
    }
    std::printf("  longest gap %.1f ms (target 50), longest Cancel %.1f ms (target 100)\n", gaps.front().ms, worst);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QStringList photos;
    for (int k = 1; k < argc; ++k)
        photos << QString::fromLocal8Bit(argv[k]);
    if (photos.isEmpty()) {
        std::printf("making 5 synthetic 8000 x 6000 photos...\n");
        for (int k = 0; k < 5; ++k) {
            WorkImage photo;
            photo.Bitmap = SyntheticPhoto(8000, 6000, quint32(k + 1) * 7919u);
            photo.Params.Jpeg.Quality = 90;
            const QString path = work.filePath(QStringLiteral("photo%1.jpg").arg(k + 1));
            IOContext context;
            if (!SaveImageFile(path, photo, context).ok()) {
                std::fprintf(stderr, "breath_bench: cannot write %s\n", path.toUtf8().constData());
                return 2;
            }
            photos << path;
        }
    }
    const QString output = work.filePath(QStringLiteral("out"));
    const QStringList common = QStringList{QStringLiteral("-q"), QStringLiteral("-o"), output, QStringLiteral("-f"),
                                           QStringLiteral("jpg")};
    measure("JPEG -> JPEG, fit into 1024 x 768", common + QStringList{QStringLiteral("--size"), QStringLiteral("1024x768")} + photos,
            output);
    measure("JPEG -> JPEG, original size", common + photos, output);
    return 0;
}
