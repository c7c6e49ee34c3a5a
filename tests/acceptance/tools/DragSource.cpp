// A stand-in for a file manager in acceptance runs: a small window at the top left of the screen
// that, when the mouse is pressed on it, starts dragging the files named on its command line, as
// a file manager does (a text/uri-list drag). The run moves the mouse with xdotool.
//   velmoz-drag-source FILE...

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QList<QUrl> files)
        : QLabel(QStringLiteral("Drag me")), files_(std::move(files))
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setAlignment(Qt::AlignCenter);
        setFixedSize(160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls(files_);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> files_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<QUrl> files;
    for (const QString &file : QCoreApplication::arguments().mid(1))
        files << QUrl::fromLocalFile(file);
    DragSource source(files);
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
