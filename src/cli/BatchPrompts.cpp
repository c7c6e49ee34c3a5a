#include "cli/BatchPrompts.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> g_interrupted{false};

void onInterrupt(int)
{
    g_interrupted.store(true);
}

void printLine(const QString &text)
{
    // One line per message: the program's texts may hold line breaks.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    std::fprintf(stderr, "velmoz-batch: %s\n", line.toUtf8().constData());
}

} // namespace

BatchPrompts::BatchPrompts(TConflictAnswer onConflict, bool cancelOnLargeOutput, bool quiet)
    : onConflict_(onConflict), cancelOnLargeOutput_(cancelOnLargeOutput), quiet_(quiet)
{
}

void BatchPrompts::installInterruptHandler()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

MessageButton BatchPrompts::showMessage(MessageId id, const QString &text, const QString &, MessageIcon icon,
                                        MessageButtons buttons)
{
    if (bar_)
        std::fputc('\n', stderr);
    printLine(text);
    // An error message counts as a failure; a question is answered below and the job goes on.
    if (icon == MessageIcon::Error && buttons == MessageButton::OK)
        ++failures_;
    // The one question whose answer is a choice of the options: the size guard.
    if (id == MessageId::OutputTooLarge && cancelOnLargeOutput_) {
        cancelled_ = true;
        return MessageButton::Cancel;
    }
    // Every other question goes on: skip missing sources, rename what cannot be overwritten.
    if (buttons.testFlag(MessageButton::OK))
        return MessageButton::OK;
    if (buttons.testFlag(MessageButton::Yes))
        return MessageButton::Yes;
    return MessageButton::None;
}

ConflictChoice BatchPrompts::askNameConflict(NameConflict kind, const QString &tip, const QString &fileName, bool)
{
    if (!quiet_)
        printLine(tip + QStringLiteral(": ") + fileName);
    // Never "apply to all": the answer differs by the kind of clash, so each one is asked.
    if (kind == NameConflict::InJobList)
        return ConflictChoice{caRename, false};
    if (onConflict_ == caCancel)
        cancelled_ = true;
    return ConflictChoice{onConflict_, false};
}

void BatchPrompts::showProgress(int count, ProgressKind)
{
    count_ = count;
    done_ = 0;
    bar_ = !quiet_ && ::isatty(STDERR_FILENO);
    drawBar();
}

void BatchPrompts::setProgressMaximum(int count)
{
    count_ = count;
    drawBar();
}

void BatchPrompts::stepProgress(int increment)
{
    done_ += increment;
    drawBar();
}

bool BatchPrompts::isCancel()
{
    return g_interrupted.load();
}

void BatchPrompts::closeProgress()
{
    if (bar_)
        std::fputc('\n', stderr);
    bar_ = false;
}

void BatchPrompts::showRejectedImages(const QStringList &existFiles, const QStringList &invalidFiles)
{
    for (const QString &file : existFiles)
        printLine(file + QStringLiteral(": already in the list"));
    for (const QString &file : invalidFiles)
        printLine(file + QStringLiteral(": not a picture that can be read"));
}

void BatchPrompts::reportFailure(const QString &file, const QString &reason)
{
    ++failures_;
    if (bar_)
        std::fputc('\n', stderr);
    printLine(file + QStringLiteral(": ") + reason);
}

void BatchPrompts::reportSalvage(const QString &file, const QString &warning)
{
    if (bar_)
        std::fputc('\n', stderr);
    printLine(file + QStringLiteral(": ") + warning + QStringLiteral(" (converted as far as it could be read)"));
}

void BatchPrompts::drawBar() const
{
    if (!bar_)
        return;
    constexpr int width = 40;
    const int filled = count_ > 0 ? width * qMin(done_, count_) / count_ : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d", QByteArray(filled, '=').constData(),
                 QByteArray(width - filled, ' ').constData(), done_, count_);
    std::fflush(stderr);
}
