// velmoz-batch-manpage OUTPUT [HELP_TEXT_FILE]: writes velmoz-batch's manual page, made from the
// text of its --help, or from HELP_TEXT_FILE, so that the layout's rarer cases can be tried.
// A tool of the build; it is not installed.
#include "cli/BatchManPage.h"
#include "cli/BatchOptions.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: velmoz-batch-manpage OUTPUT [HELP_TEXT_FILE]\n", stderr);
        return 2;
    }
    QString help = BatchHelpText();
    if (argc == 3) {
        QFile source(QFile::decodeName(argv[2]));
        if (!source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "velmoz-batch-manpage: cannot read %s\n", argv[2]);
            return 1;
        }
        help = QString::fromUtf8(source.readAll());
    }
    QSaveFile page(QFile::decodeName(argv[1]));
    if (!page.open(QIODevice::WriteOnly)
        || page.write(BatchManPage(help, QStringLiteral("velmoz-batch"), QStringLiteral(VELMOZ_VERSION)).toUtf8()) < 0
        || !page.commit()) {
        std::fprintf(stderr, "velmoz-batch-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
