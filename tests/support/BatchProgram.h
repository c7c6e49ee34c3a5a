#pragma once

// Runs the real velmoz-batch of the test target that defines VELMOZ_BATCH, as a user would.
// VELMOZ_BATCH_UNDER_TEST names another build to run instead: an older one shows which faults a
// test catches.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

struct BatchResult {
    int exitCode = -1;
    QString out, err;
};

inline BatchResult RunBatchProgram(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    const QString other = qEnvironmentVariable("VELMOZ_BATCH_UNDER_TEST");
    process.start(other.isEmpty() ? QStringLiteral(VELMOZ_BATCH) : other, arguments);
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
