// velmoz-batch: the conversion engine from the command line.
#include "cli/BatchJob.h"
#include "util/NativePath.h"
#include "util/PictureMemory.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Standard error carries the program's reports, one line each; the libraries' notes (a missing
// runtime folder of the display-less platform, say) are not for its users.
void keepOnlySeriousMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "velmoz-batch: %s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    ReturnPictureMemoryPromptly();
    // File names are bytes: decoded without loss, so that a name that is not UTF-8 still names
    // the same file.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FromNativePath(QByteArray(argv[i]));
    QString error;
    const std::optional<BatchOptions> options = ParseBatchOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "velmoz-batch: %s\nTry 'velmoz-batch --help' for more information.\n",
                     error.toUtf8().constData());
        return beUsage;
    }
    if (options->help) {
        std::fputs(BatchHelpText().toUtf8().constData(), stdout);
        return beAllConverted;
    }

    // Text watermarks need the font database, hence a GUI application, which never opens a window
    // and so runs without a display. Other jobs start faster without it.
    qInstallMessageHandler(keepOnlySeriousMessages);
    std::unique_ptr<QCoreApplication> app;
    if (options->steps.textWatermark) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // A file-size limit fails the write under way like a full disk, instead of killing the job.
    std::signal(SIGXFSZ, SIG_IGN);
    BatchPrompts prompts(options->onConflict, options->cancelOnLargeOutput, options->quiet);
    BatchPrompts::installInterruptHandler();
    return RunBatch(*options, prompts);
}
