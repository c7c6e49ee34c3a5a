#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file helpers for tests. Paths go through the project's own native-path mapping so that
// tests can use names that are not valid UTF-8.
void WriteTestFile(const QString &path, const QByteArray &content);
QByteArray ReadTestFile(const QString &path);
// Every entry of a folder, hidden ones included, sorted; "." and ".." left out.
QStringList FolderEntries(const QString &folder);
// A file of the corpus shared by the team, beside the repository (or where VELMOZ_CORPUS says).
QString CorpusPath(const QString &relative);
