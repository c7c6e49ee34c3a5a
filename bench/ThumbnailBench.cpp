// How soon the first screen of the image list shows its thumbnails: the time from asking for the
// thumbnails of 24 photos to the last one arriving, with a fresh loader each round (the files
// stay in the system's file cache). Prints figures only.
//
// Then scrolls a screen at a time through a long list of the same photos and reports the
// program's peak resident memory, which the bounded cache keeps flat.
//
//   bench/thumbnail_bench [--scroll N] [photo.jpg ...]
//     the photos in turn, as 24 files (N for the scroll, 2,000 by default); 24 synthetic
//     4000 x 3000 photos when none is given
#include "imagelist/ThumbnailLoader.h"
#include "imaging/io/ImageIO.h"

#include "SyntheticPhoto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kScreen = 24;        // thumbnails on the first screen of a maximised window
constexpr QSize kCell(118, 128);   // the list's cell: no thumbnail is larger
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

bool makePhotos(const QStringList &given, const QString &folder, int count, QStringList &files)
{
    for (int k = 0; k < count; ++k) {
        const QString path = QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(k, 5, 10, QLatin1Char('0'));
        if (!given.isEmpty() || k >= kScreen) {
            const QString photo = given.isEmpty() ? files[k % kScreen] : QFileInfo(given[k % given.size()]).absoluteFilePath();
            if (!QFile::link(photo, path))
                return false;
        } else {
            WorkImage photo;
            photo.Bitmap = SyntheticPhoto(4000, 3000, quint32(k + 1) * 7919u);
            IOContext context;
            if (!SaveImageFile(path, photo, context).ok())
                return false;
        }
        files << path;
    }
    return true;
}

double firstScreenMs(const QStringList &files)
{
    ThumbnailLoader loader(kCell);
    int arrived = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [&] { ++arrived; });
    QObject::connect(&loader, &ThumbnailLoader::thumbnailFailed, [&] { ++arrived; });
    const Clock::time_point start = Clock::now();
    loader.request(files);
    while (arrived < files.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A screen at a time, each shown whole before the next, as a user paging down would see it.
void scroll(const QStringList &files)
{
    ThumbnailLoader loader(kCell);
    int arrived = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [&] { ++arrived; });
    QObject::connect(&loader, &ThumbnailLoader::thumbnailFailed, [&] { ++arrived; });
    for (qsizetype first = 0; first < files.size(); first += kScreen) {
        const QStringList screen = files.mid(first, kScreen);
        arrived = 0;
        loader.request(screen);
        while (arrived < screen.size())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("scrolled through %lld photos: %d thumbnails cached, %lld MB of pixels\n", qlonglong(files.size()),
                loader.cachedCount(), qlonglong(loader.cachedBytes() / (1024 * 1024)));
}

long peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList given = app.arguments().mid(1);
    int scrolled = 2000;
    if (given.size() >= 2 && given[0] == QLatin1String("--scroll")) {
        scrolled = std::max(kScreen, given[1].toInt());
        given = given.mid(2);
    }
    QTemporaryDir folder;
    QStringList files;
    if (!folder.isValid() || !makePhotos(given, folder.path(), scrolled, files)) {
        std::fprintf(stderr, "cannot prepare the photos\n");
        return 1;
    }
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round)
        times.push_back(firstScreenMs(files.mid(0, kScreen)));
    std::sort(times.begin(), times.end());
    std::printf("first screen: %d thumbnails in %.0f ms (median of %d; fastest %.0f, slowest %.0f), %d threads\n",
                kScreen, times[times.size() / 2], kRounds, times.front(), times.back(), QThread::idealThreadCount());
    std::printf("peak resident memory: %ld MB\n", peakResidentMb());
    scroll(files);
    std::printf("peak resident memory: %ld MB\n", peakResidentMb());
    return 0;
}
