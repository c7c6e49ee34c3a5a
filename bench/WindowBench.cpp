// The main window's own costs: how long from launch until it is on the screen, its memory when
// idle, and converting photos from it against velmoz-batch doing the same job.
//   window_bench VELMOZ_BATCH PHOTO_FOLDER...   (the first 24 photos of the folders are converted)
// Run it under a display (xvfb-run) for the launch figure of a real screen; offscreen works too.

#include "app/ConvertCommand.h"
#include "app/ConvertPanel.h"
#include "app/FormatBar.h"
#include "app/FormatPanels.h"
#include "app/ProfileStoreLibrary.h"
#include "app/ProgramFolders.h"
#include "app/ResizePanel.h"
#include "app/TmainForm.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kLaunches = 7;
constexpr int kPhotos = 24; // the first ones of the folders given

// Seconds since this process was started by the kernel (its start time in /proc, in clock ticks
// since boot), so that loading the program and its libraries is counted too.
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Started as "window_bench --launch PROGRAM_FOLDER": the window comes up, the time is printed, the program ends.
int launchOnce(const QString &programFolder)
{
    TmainForm window{MainFormOptions{programFolder, QString(), ProfileLibraryFile(programFolder)}};
    window.show();
    // Shown means painted: the first frame has gone out.
    QElapsedTimer guard;
    guard.start();
    while (!window.windowHandle()->isExposed() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    std::printf("%.4f\n", secondsSinceProcessStart());
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window reads and writes its settings; keep them away from the user's own.
    QTemporaryDir config;
    if (!qEnvironmentVariableIsSet("VELMOZ_BENCH_CONFIG")) {
        setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
        setenv("VELMOZ_BENCH_CONFIG", "1", 1);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velmoz Image Resizer"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QStringLiteral("--launch"))
        return launchOnce(args.value(1));
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_bench VELMOZ_BATCH PHOTO_FOLDER...\n");
        return 2;
    }

    // The program's files lie beside velmoz-batch in the build tree.
    const QString programFolder = ProgramFolderFor(QFileInfo(args.at(0)).absolutePath());
    QList<double> launches;
    for (int i = 0; i < kLaunches; ++i) {
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch"), programFolder});
        run.waitForFinished(30000);
        launches << run.readAllStandardOutput().trimmed().toDouble();
    }
    std::printf("launch to the window shown: median %.0f ms of %d (target <= 300)\n", median(launches) * 1000,
                kLaunches);

    QStringList photos;
    for (const QString &folder : args.mid(1))
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            photos << QDir(folder).filePath(name);
    photos = photos.mid(0, kPhotos);

    TmainForm window{MainFormOptions{programFolder, QString(), ProfileLibraryFile(programFolder)}};
    window.show();
    idle(2000);
    std::printf("resident memory when idle: %.0f MB (target <= 110)\n", residentKiB() / 1024.0);

    // The job of the window's defaults with a box: JPEG quality 80 into 1024 x 768, only shrinking.
    window.imageModel.append(photos);
    window.tlbFormat->press(ifJpg);
    window.formatPanels->sldr_JpgQuality->setValue(80);
    window.gp_resize->cb_originalSize->setChecked(false);
    window.gp_resize->edt_resizeW->setValue(1024);
    window.gp_resize->edt_resizeH->setValue(768);
    window.bAlwaysShow = false;
    QList<double> fromWindow, fromBatch;
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir out;
        window.convertPanel->setDestination(out.path());
        QElapsedTimer timer;
        timer.start();
        window.convert->ConvertClick();
        fromWindow << timer.nsecsElapsed() / 1e9;

        QTemporaryDir batchOut;
        QProcess batch;
        timer.restart();
        batch.start(args.at(0), QStringList{QStringLiteral("-q"), QStringLiteral("-o"), batchOut.path(),
                                            QStringLiteral("-f"), QStringLiteral("jpg"), QStringLiteral("--quality"),
                                            QStringLiteral("80"), QStringLiteral("--size"), QStringLiteral("1024x768"),
                                            QStringLiteral("--mode"), QStringLiteral("shrink")} +
                                photos);
        batch.waitForFinished(-1);
        fromBatch << timer.nsecsElapsed() / 1e9;
        if (QDir(out.path()).entryList(QDir::Files).size() != photos.size() ||
            QDir(batchOut.path()).entryList(QDir::Files).size() != photos.size())
            std::fprintf(stderr, "not every photo was converted\n");
    }
    std::printf("converting %lld photos: window %.2f s, velmoz-batch %.2f s (medians of 3): %.2f times (target <= 1.1)\n",
                qlonglong(photos.size()), median(fromWindow), median(fromBatch), median(fromWindow) / median(fromBatch));
    return 0;
}
