#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The message of a program data file that failed: its heading ("Can't load image filter."), a
// line feed and a carriage return, in that order as the messages have always had them, then the
// detail.
QString ProgramFileFailure(const QString &heading, const QString &detail);

// The whole of a read-only file of the program folder, at most maxSize bytes. Nothing when the
// file is missing, larger or unreadable; error (when given) then says so under heading.
std::optional<QByteArray> ReadProgramFile(const QString &path, qsizetype maxSize, const QString &heading,
                                          QString *error);
