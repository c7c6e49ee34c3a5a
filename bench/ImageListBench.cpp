// How the window's image list copes with many photos, driving the real window offscreen (or under
// Xvfb with QT_QPA_PLATFORM=xcb). Prints figures only:
//   - adding 10,000 JPEG files of a folder until the count reads "10000 images" and the event
//     loop answers again;
//   - the first screen of thumbnails painted after adding 24 photos: the photos given, and 24
//     synthetic photos of a 12 MP camera;
//   - the longest stall of the GUI thread while thumbnails decode and the list scrolls from top to
//     bottom of the 10,000;
//   - the peak resident memory after that scroll;
//   - the "Select images" dialog on the folder of 10,000, until it lists them all.
//
//   bench/image_list_bench PHOTO_FOLDER   (its *.jpg files are linked 10,000 times in a temporary folder)
#include "app/ImageListFileDialog.h"
#include "app/ImageListPanel.h"
#include "app/ImageListView.h"
#include "app/ProfileStoreLibrary.h"
#include "app/ProgramFolders.h"
#include "util/UnitUtility.h"
#include "app/TmainForm.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailLoader.h"
#include "imaging/io/ImageIO.h"

#include "SyntheticPhoto.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kManyPhotos = 10000;
constexpr int kFirstScreenPhotos = 24;

// Runs the event loop until done() holds or ms pass; false on timeout. It sleeps between looks, as
// a user's window does, so that it leaves the cores to the thumbnail threads.
bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > ms)
            loop.quit();
    });
    look.start(2);
    if (!done())
        loop.exec();
    return done();
}

// The time until a zero timer fires: how soon the event loop answers.
double answerMs()
{
    QElapsedTimer timer;
    timer.start();
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    waitFor([&] { return fired; });
    return timer.nsecsElapsed() / 1e6;
}

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QStringList linkPhotos(const QStringList &photos, const QString &folder, int count)
{
    QStringList links;
    for (int i = 0; i < count; ++i) {
        const QString link = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(photos[i % photos.size()]).constData(), QFile::encodeName(link).constData()) != 0)
            QFile::copy(photos[i % photos.size()], link);
        links << link;
    }
    return links;
}

// Photos of an ordinary 12 MP camera, without the small picture cameras embed: the hardest case a
// camera gives the thumbnails.
QStringList cameraPhotos(const QString &folder, int count)
{
    QStringList files;
    for (int k = 0; k < count; ++k) {
        WorkImage photo;
        photo.Bitmap = SyntheticPhoto(4000, 3000, quint32(k + 1) * 7919u);
        const QString path = QStringLiteral("%1/DSC_%2.jpg").arg(folder).arg(k, 4, 10, QLatin1Char('0'));
        IOContext context;
        if (SaveImageFile(path, photo, context).ok())
            files << path;
    }
    return files;
}

bool firstScreenPainted(ImageListView &view, ThumbnailLoader &loader, ImageListModel &model)
{
    const QRect visible = view.viewport()->rect();
    for (int row = 0; row < model.count(); ++row) {
        if (!view.visualRect(model.index(row)).intersects(visible))
            continue;
        if (loader.thumbnail(model.fileName(row)).isNull())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window reads and writes its settings; keep them away from the user's own.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velmoz Image Resizer"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: image_list_bench PHOTO_FOLDER\n");
        return 2;
    }
    QStringList photos;
    for (const QString &name : QDir(QString::fromLocal8Bit(argv[1])).entryList({QStringLiteral("*.jpg")}, QDir::Files))
        photos << QDir(QString::fromLocal8Bit(argv[1])).filePath(name);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no *.jpg in %s\n", argv[1]);
        return 2;
    }
    QTemporaryDir many, few;
    linkPhotos(photos, many.path(), kManyPhotos);
    const QStringList firstScreen = linkPhotos(photos, few.path(), kFirstScreenPhotos);

    TmainForm window{MainFormOptions{ProgramFolder(), QString(), ProfileLibraryFile(GetAppFolder())}};
    window.show();
    ImageListPanel &panel = *window.imageList;
    ImageListView &view = *panel.iem;
    ImageListModel &model = window.imageModel;
    ThumbnailLoader &loader = window.thumbnailLoader;
    waitFor([] { return false; }, 200);

    // The first screen of thumbnails: the photos given, then 12 MP camera photos.
    QTemporaryDir camera;
    const QStringList cameraScreen = cameraPhotos(camera.path(), kFirstScreenPhotos);
    for (const auto &[what, files] : {std::pair{"the photos given", firstScreen}, std::pair{"12 MP camera photos", cameraScreen}}) {
        QElapsedTimer timer;
        timer.start();
        window.AddStartupFiles(files);
        waitFor([&] { return firstScreenPainted(view, loader, model); });
        std::printf("first screen of %d thumbnails (%s): %.0f ms (target <= 500)\n", kFirstScreenPhotos, what,
                    timer.nsecsElapsed() / 1e6);
        panel.RemoveImageAllClick();
    }

    // Adding 10,000.
    QElapsedTimer timer;
    timer.start();
    window.AddStartupFiles({many.path()});
    waitFor([&] { return panel.lbl_imagecount->text() == QStringLiteral("10000 images"); });
    const double addedMany = timer.nsecsElapsed() / 1e6;
    std::printf("10,000 photos added: %.0f ms, then the window answers in %.1f ms (target <= 1000 in all)\n", addedMany,
                answerMs());

    // Scrolling through them while thumbnails decode: the longest gap between two turns of a 5 ms timer.
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    ticker.start(5);
    QScrollBar *bar = view.verticalScrollBar();
    timer.restart();
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() / 2) {
        bar->setValue(value);
        waitFor([] { return false; }, 15);
    }
    bar->setValue(bar->maximum());
    waitFor([&] { return firstScreenPainted(view, loader, model); });
    ticker.stop();
    std::printf("scrolled through 10,000 in %.1f s; longest stall of the GUI thread: %lld ms (target <= 50)\n",
                timer.elapsed() / 1e3, longestGap);
    std::printf("peak resident memory: %ld MB (target <= 300)\n", peakResidentKb() / 1024);

    // The open-images dialog on the folder of 10,000.
    double listed = -1;
    QTimer::singleShot(0, [&] {
        waitFor([] { return QApplication::activeModalWidget() != nullptr; });
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *files = dialog->findChild<QFileSystemModel *>();
        QElapsedTimer shown;
        shown.start();
        dialog->setDirectory(many.path());
        if (files && waitFor([&] { return files->rowCount(files->index(many.path())) >= kManyPhotos; }))
            listed = shown.nsecsElapsed() / 1e6;
        dialog->reject();
    });
    SelectImageFiles(&window, QString());
    std::printf("\"Select images\" listing 10,000 pictures: %.0f ms (target <= 1000)%s\n", listed,
                listed < 0 ? " (no Qt file dialog to measure: the desktop's own was used)" : "");
    return 0;
}
