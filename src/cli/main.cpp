// velmoz-batch: the conversion engine from the command line.
#include "cli/BatchJob.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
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
    BatchPrompts prompts(options->onConflict, options->cancelOnLargeOutput, options->quiet);
    BatchPrompts::installInterruptHandler();
    return RunBatch(*options, prompts);
}
