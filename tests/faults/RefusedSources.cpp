/*
 * Helpers shared by the fault tests: one runs the batch program to PNG under an allocation cap,
 * the other checks the refusals and the output folder afterwards.
 */
#include "RefusedSources.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

BatchProcessResult ConvertToPng(const QString &out, const QStringList &sources, int maxAllocationMb)
{
    return RunBatchProcess(QStringList{QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("png"),
                                       QStringLiteral("-o"), out} +
                               sources,
                           120, maxAllocationMb);
}

void ExpectRefusedAndJobGoesOn(const BatchProcessResult &run, const QStringList &refused, const QString &out,
                               const QStringList &written, const QString &message)
{
    ASSERT_TRUE(run.finished);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    for (const QString &source : refused)
        EXPECT_TRUE(run.err.contains(message + source)) << run.err.toStdString();
    EXPECT_EQ(FolderEntries(out), written) << "the job goes on with the next source";
}
