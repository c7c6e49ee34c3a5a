#include "BatchProcess.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Exit status a sanitizer uses, chosen apart from velmoz-batch's own codes.
constexpr int kSanitizerExit = 86;

} // namespace

BatchProcessResult RunBatchProcess(const QStringList &arguments, int seconds, int maxAllocationMb)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString asan = QStringLiteral("exitcode=%1:hard_rss_limit_mb=3072:allocator_may_return_null=0").arg(kSanitizerExit);
    if (maxAllocationMb > 0)
        asan += QStringLiteral(":max_allocation_size_mb=%1").arg(maxAllocationMb);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    environment.insert(QStringLiteral("UBSAN_OPTIONS"),
                       QStringLiteral("halt_on_error=1:print_stacktrace=1:exitcode=%1").arg(kSanitizerExit));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMOZ_BATCH), arguments);
    BatchProcessResult result;
    result.finished = process.waitForFinished(seconds * 1000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.err = QString::fromUtf8(process.readAllStandardError());
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit || result.exitCode == kSanitizerExit ||
                     result.err.contains(QStringLiteral("Sanitizer")) || result.err.contains(QStringLiteral("runtime error:"));
    return result;
}
