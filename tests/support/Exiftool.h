#pragma once

// exiftool as an independent reader and writer of metadata.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The tags exiftool reads from a file, keyed "Group:Name" ("EXIF:Make", "Composite:GPSLatitude"),
// numbers as numbers; empty when exiftool fails.
inline QJsonObject ExiftoolTags(const QString &path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), {"-j", "-G", "-n", "-charset", "utf8", path});
    if (!exiftool.waitForFinished(60000))
        return {};
    const QJsonArray files = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
    return files.isEmpty() ? QJsonObject() : files[0].toObject();
}

// Writes tags into a file in place, each assignment as exiftool takes it ("-Make=Velmoz").
// Call through ASSERT_NO_FATAL_FAILURE.
inline void WriteTagsWithExiftool(const QString &path, const QStringList &assignments)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   QStringList{"-q", "-overwrite_original"} + assignments + QStringList{path});
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    ASSERT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
}
