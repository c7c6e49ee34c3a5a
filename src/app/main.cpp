// velmoz-resizer [--skin FILE] [FILE|FOLDER...]: the main window, with the files and folders given
// in its image list.
// velmoz-resizer [--skin FILE] --show DIALOG: one of the window's dialogs with sample contents,
// its answer printed on standard output, so that each can be looked at and driven end to end.
#include "app/DialogShowcase.h"
#include "app/ProfileStoreLibrary.h"
#include "app/ProgramFolders.h"
#include "app/TmainForm.h"
#include "util/UnitUtility.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmoz-image-resizer"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmoz Image Resizer"));
    QApplication::setApplicationVersion(QStringLiteral(VELMOZ_VERSION));
    // Ties the windows to the desktop entry, for the launcher's icon and grouping.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmoz.ImageResizer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmoz Image Resizer: converts and resizes photos in batches."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption skin(QStringLiteral("skin"),
                                  QStringLiteral("The skin file (.skn or .ini), instead of the one last chosen."),
                                  QStringLiteral("file"));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Show one dialog and end: %1.").arg(ShowcaseDialogs().join(u", ")),
                                  QStringLiteral("dialog"));
    parser.addOptions({skin, show});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Pictures and folders to add to the list."),
                                 QStringLiteral("[FILE|FOLDER...]"));
    parser.process(app);

    if (!parser.isSet(show)) {
        TmainForm window(MainFormOptions{ProgramFolder(), parser.value(skin), ProfileLibraryFile(GetAppFolder())});
        if (window.startupFailed())
            return 1;
        window.show();
        window.AddStartupFiles(parser.positionalArguments());
        return QApplication::exec();
    }
    DialogShowcase showcase(parser.isSet(skin) ? parser.value(skin) : SkinFolder() + QStringLiteral("Laconic.skn"));
    const std::optional<QString> answer = showcase.run(parser.value(show));
    if (!answer) {
        QTextStream(stderr) << "velmoz-resizer: no dialog named " << parser.value(show) << '\n';
        return 2;
    }
    QTextStream(stdout) << *answer << '\n';
    return 0;
}
