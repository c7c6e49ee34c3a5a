// The pictures read ahead and the one the job holds fit the read-ahead's memory budget: a read
// whose picture would not fit gives up before allocating it and leaves the source to the job,
// and the reads that do fit deliver their pictures whole. Reads stop starting once those ahead
// hold a quarter of the budget, and go on as the job takes their pictures.
#include "engine/SourcePrefetch.h"
#include "support/JobFixture.h"

#include <chrono>
#include <thread>

namespace {

constexpr QSize kSide{600, 600};
constexpr qint64 kPictureBytes = qint64(600) * 600 * 4;

class ReadAheadBudget : public JobFixture {
protected:
    QStringList sources(int count = 4)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << picture(QStringLiteral("%1.png").arg(i), kSide);
        return paths;
    }

    struct Taken {
        int pictures = 0;
        int leftToTheJob = 0;
    };
    // Takes every source in the job's order, as the job does.
    static Taken takeAll(SourcePrefetch &prefetch, const QStringList &paths)
    {
        Taken taken;
        for (const QString &path : paths) {
            const std::optional<SourcePrefetch::Loaded> loaded = prefetch.take(path, [] { return true; });
            if (!loaded) {
                ++taken.leftToTheJob;
                continue;
            }
            EXPECT_TRUE(loaded->result.ok()) << loaded->result.message.toStdString();
            EXPECT_EQ(loaded->image.Bitmap.size(), kSide);
            ++taken.pictures;
        }
        return taken;
    }
};

TEST_F(ReadAheadBudget, ReadsThatDoNotFitAreLeftToTheJob)
{
    struct Case {
        const char *what;
        qint64 budget;
        qint64 jobPicture;
        int readAhead; // -1: some, as the reads' timing allows
    } cases[] = {
        {"room for all four", 8 * kPictureBytes, 0, 4},
        {"room for two", 2 * kPictureBytes + kPictureBytes / 2, 0, -1},
        {"the job's picture takes most of it", 2 * kPictureBytes, kPictureBytes + kPictureBytes / 2, 0},
    };
    const QStringList paths = sources();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SourcePrefetch prefetch(c.budget);
        prefetch.holdJobPicture(c.jobPicture);
        prefetch.readAhead(paths, ReadOptions{});
        const Taken taken = takeAll(prefetch, paths);
        EXPECT_EQ(taken.pictures + taken.leftToTheJob, 4);
        if (c.readAhead >= 0)
            EXPECT_EQ(taken.pictures, c.readAhead);
        else
            EXPECT_GE(taken.pictures, 1) << "nothing was read ahead";
        EXPECT_LE(prefetch.peakHeldBytes(), c.budget);
    }
}

TEST_F(ReadAheadBudget, ReadsPauseAtAQuarterOfTheBudgetUntilTheJobTakesTheirPictures)
{
    const QStringList paths = sources(8);
    const qint64 budget = 8 * kPictureBytes; // room for all eight, but a quarter holds two
    SourcePrefetch prefetch(budget);
    prefetch.readAhead(paths, ReadOptions{});
    // However long the job takes to come for them, the reads ahead stop near the quarter: each
    // decoder may have started one more read just before the quarter was reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(prefetch.peakHeldBytes(), budget / 4 + SourcePrefetch::decoders() * kPictureBytes);
    const Taken taken = takeAll(prefetch, paths);
    EXPECT_EQ(taken.pictures, 8);
}

TEST_F(ReadAheadBudget, ACancelledReadGivesItsMemoryBack)
{
    const QStringList paths = sources();
    SourcePrefetch prefetch(2 * kPictureBytes);
    prefetch.readAhead(paths.mid(0, 2), ReadOptions{});
    prefetch.cancel();
    // Both reads finished or stopped and were dropped: the whole budget is free for the next.
    prefetch.readAhead(paths.mid(2, 2), ReadOptions{});
    EXPECT_EQ(takeAll(prefetch, paths.mid(2, 2)).pictures, 2);
}

} // namespace
