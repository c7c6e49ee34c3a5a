/*
 * Reads a program data file whole or turns its failure into one message. ReadProgramFile tests
 * that the path exists before reading, so a missing file and an unreadable one get different
 * details, and ProgramFileFailure puts either detail under the heading.
 */
#include "app/ProgramFile.h"

#include "util/FileSystem.h"

#include <QCoreApplication>

#include <cerrno>

QString ProgramFileFailure(const QString &heading, const QString &detail)
{
    return heading + QStringLiteral("\n\r") + detail;
}

std::optional<QByteArray> ReadProgramFile(const QString &path, qsizetype maxSize, const QString &heading,
                                          QString *error)
{
    QString detail;
    QByteArray bytes;
    if (!PathEntryExists(path))
        detail = QCoreApplication::translate("ProgramFile", "Check file \"%1\" exists.").arg(path);
    else if (!ReadWholeFile(path, bytes, maxSize))
        detail = QCoreApplication::translate("ProgramFile", "Can't read file \"%1\": %2").arg(path, SystemErrorText(errno));
    else
        return bytes;
    if (error)
        *error = ProgramFileFailure(heading, detail);
    return std::nullopt;
}
