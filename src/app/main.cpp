// Until the main window exists, the program shows the window's dialogs one at a time, so that
// they can be looked at, skinned and driven end to end:
//   velmoz-resizer [--skin FILE] [--show DIALOG]
// Without --show it opens a small window with a button per dialog. The answer of each dialog is
// printed on standard output.
#include "app/DialogShowcase.h"
#include "app/ProgramFolders.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmoz-image-resizer"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmoz Image Resizer"));
    QApplication::setApplicationVersion(QStringLiteral(VELMOZ_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmoz Image Resizer: the window's dialogs."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption skin(QStringLiteral("skin"), QStringLiteral("The skin file (.skn or .ini)."),
                                  QStringLiteral("file"), SkinFolder() + QStringLiteral("Laconic.skn"));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Show one dialog and end: %1.").arg(ShowcaseDialogs().join(u", ")),
                                  QStringLiteral("dialog"));
    parser.addOptions({skin, show});
    parser.process(app);

    DialogShowcase showcase(parser.value(skin));
    if (!parser.isSet(show)) {
        showcase.show();
        return QApplication::exec();
    }
    const std::optional<QString> answer = showcase.run(parser.value(show));
    if (!answer) {
        QTextStream(stderr) << "velmoz-resizer: no dialog named " << parser.value(show) << '\n';
        return 2;
    }
    QTextStream(stdout) << *answer << '\n';
    return 0;
}
