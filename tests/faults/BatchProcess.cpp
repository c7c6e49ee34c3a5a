#include "BatchProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Exit status a sanitizer uses, chosen apart from velmoz-batch's own codes.
constexpr int kSanitizerExit = 86;
constexpr int kPollMs = 20;

// velmoz-batch is started by a fresh run of this program rather than by this process itself. The
// kernel charges a process the memory of whatever ran before its exec: a child forked from this
// process would carry all that the tests before it left behind, a child of a fresh run only the
// few megabytes of a program that has not started its tests.
constexpr char kReporterVariable[] = "VELMOZ_BATCH_REPORT_FD";

struct ChildReport {
    int status = 0;
    long peakResidentKb = 0;
};

// In the fresh run, before main: starts the program its command line names, waits for it and
// writes a ChildReport to the descriptor the environment names.
[[maybe_unused]] const bool kReporter = [] {
    const char *descriptor = std::getenv(kReporterVariable);
    if (!descriptor)
        return false;
    const int report = std::atoi(descriptor);
    unsetenv(kReporterVariable);
    std::string line;
    const int cmdline = open("/proc/self/cmdline", O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = read(cmdline, buffer, sizeof buffer)) > 0;)
        line.append(buffer, std::size_t(n));
    close(cmdline);
    std::vector<char *> argv;
    for (std::size_t at = line.find('\0') + 1; at < line.size(); at = line.find('\0', at) + 1)
        argv.push_back(line.data() + at); // the arguments after this program's own name
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        close(report);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildReport out;
    rusage usage{};
    while (pid > 0 && wait4(pid, &out.status, 0, &usage) < 0 && errno == EINTR) {
    }
    out.peakResidentKb = usage.ru_maxrss;
    if (pid > 0 && write(report, &out, sizeof out) != ssize_t(sizeof out))
        _exit(1);
    _exit(pid > 0 ? 0 : 1);
}();

// Null-terminated C strings that live as long as the list they were made from.
std::vector<char *> cStrings(QList<QByteArray> &strings)
{
    std::vector<char *> out;
    for (QByteArray &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

// Started and reaped by hand rather than through QProcess, which reaps its child itself and so
// loses the child's resource usage.
BatchProcessResult RunBatchProcess(const QStringList &arguments, int seconds, int maxAllocationMb)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString asan = QStringLiteral("exitcode=%1:hard_rss_limit_mb=3072:allocator_may_return_null=0").arg(kSanitizerExit);
    if (maxAllocationMb > 0)
        asan += QStringLiteral(":max_allocation_size_mb=%1").arg(maxAllocationMb);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    environment.insert(QStringLiteral("UBSAN_OPTIONS"),
                       QStringLiteral("halt_on_error=1:print_stacktrace=1:exitcode=%1").arg(kSanitizerExit));

    BatchProcessResult result;
    // Standard error goes to a file, so that nothing needs draining while the child runs.
    QTemporaryFile errors;
    int reportPipe[2];
    if (!errors.open() || pipe(reportPipe) != 0) {
        result.err = QStringLiteral("Cannot set up the outputs of %1").arg(QLatin1String(VELMOZ_BATCH));
        return result;
    }
    environment.insert(QLatin1String(kReporterVariable), QString::number(reportPipe[1]));
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    QList<QByteArray> argumentBytes{self, QByteArrayLiteral(VELMOZ_BATCH)};
    for (const QString &argument : arguments)
        argumentBytes << argument.toLocal8Bit();
    QList<QByteArray> environmentBytes;
    for (const QString &entry : environment.toStringList())
        environmentBytes << entry.toLocal8Bit();
    std::vector<char *> argv = cStrings(argumentBytes), envp = cStrings(environmentBytes);

    const int errorsFd = errors.handle();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0); // so that a run past the time limit is ended with its child
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(errorsFd, STDERR_FILENO);
        close(reportPipe[0]);
        execve(self.constData(), argv.data(), envp.data());
        _exit(127);
    }
    close(reportPipe[1]);
    if (pid < 0) {
        close(reportPipe[0]);
        result.err = QStringLiteral("Cannot start %1").arg(QLatin1String(VELMOZ_BATCH));
        return result;
    }

    int reporterStatus = 0;
    const QDeadlineTimer deadline(seconds * 1000);
    for (;;) {
        const pid_t reaped = waitpid(pid, &reporterStatus, WNOHANG);
        if (reaped == pid) {
            result.finished = true;
            break;
        }
        if (reaped < 0 && errno != EINTR)
            break;
        if (deadline.hasExpired()) {
            kill(-pid, SIGKILL);
            while (waitpid(pid, &reporterStatus, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        QThread::msleep(kPollMs);
    }
    ChildReport report;
    const bool reported = read(reportPipe[0], &report, sizeof report) == ssize_t(sizeof report);
    close(reportPipe[0]);
    result.finished = result.finished && reported;
    result.peakResidentKb = report.peakResidentKb;
    result.exitCode = reported && WIFEXITED(report.status) ? WEXITSTATUS(report.status) : -1;

    errors.seek(0);
    result.err = QString::fromUtf8(errors.readAll());
    result.crashed = !reported || WIFSIGNALED(report.status) || result.exitCode == kSanitizerExit ||
                     result.err.contains(QStringLiteral("Sanitizer")) || result.err.contains(QStringLiteral("runtime error:"));
    return result;
}
