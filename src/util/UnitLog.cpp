/*
 * Keeps log entries in memory, turns each into text lines with FormatLogEntry and appends them to
 * the file given to Init, optionally echoing them to Qt's debug output. FLogList owns every entry
 * from AppendLog until Clear or the destructor deletes it. Callers hold indices, which GetLogInfo,
 * WriteLog and ReadLog turn back into entries. Writing and reading need the log opened by Init or
 * SetOpen. ensureFile recreates a vanished file, because appendLines opens it without creating it.
 */
#include "util/UnitLog.h"

#include "util/FileSystem.h"
#include "util/UnitUtility.h"

#include <QDebug>

#include <chrono>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Any value outside the four enumerators falls through to the word "Information".
const char *infoTypeWord(TInfoType type)
{
    switch (type) {
    case itWarning: return "Warning";
    case itError: return "Error";
    case itInformation: return "Information";
    case itStatistics: return "Statistics";
    }
    return "Information";
}

// Milliseconds of a monotonic clock, wrapping at 32 bits like a system tick count.
quint32 tickCount()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sendToDebugOutput(const QStringList &lines)
{
    for (const QString &line : lines)
        qDebug().noquote() << line;
}

} // namespace

// An entry with an empty info list gives only the Type and Time lines; otherwise the first info
// line gets "Info: " and each later one six blanks, so the texts line up.
QStringList FormatLogEntry(const TLogInfo &LogInfo)
{
    // The date separator is "/", which is also what the log's own layout uses between fields.
    const QString time = DateTimeToQDateTime(LogInfo.time).toString(QStringLiteral("yyyy/MM/dd/HH/mm/ss"));
    QStringList lines;
    lines << QStringLiteral("Type: ") + QLatin1String(infoTypeWord(LogInfo.infoType));
    lines << QStringLiteral("Time: ") + time;
    for (qsizetype i = 0; i < LogInfo.info.size(); ++i)
        lines << (i == 0 ? QStringLiteral("Info: ") : QStringLiteral("      ")) + LogInfo.info[i];
    return lines;
}

TLog::TLog()
{
    FStartTime = DateTimeNow();
    fEndTime = FStartTime;
}

TLog::~TLog()
{
    Clear();
    FFilePath.clear();
}

bool TLog::Init(const QString &DestDir)
{
    FOpen = true;
    if (!PathEntryExists(DestDir) && !CreateEmptyFile(DestDir))
        return false;
    FFilePath = DestDir;
    return true;
}

int TLog::AppendLog()
{
    auto entry = std::make_unique<TLogInfo>();
    entry->time = DateTimeNow();
    return AppendLog(std::move(entry));
}

int TLog::AppendLog(std::unique_ptr<TLogInfo> LogInfo)
{
    // From here the list owns the raw pointer and Clear deletes it; the returned index stays valid
    // until Clear.
    FLogList.append(LogInfo.release());
    return int(FLogList.size() - 1);
}

TLogInfo *TLog::GetLogInfo(int Idx) const
{
    return Idx >= 0 && Idx < FLogList.size() ? FLogList[Idx] : nullptr;
}

bool TLog::ensureFile()
{
    return PathEntryExists(FFilePath) || CreateEmptyFile(FFilePath);
}

bool TLog::appendLines(const QStringList &lines)
{
    // Opened without O_CREAT, so callers run ensureFile first; each line gets CR LF, and the
    // result is false when the write or the close fails.
    const int fd = OpenPath(FFilePath, O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    const bool ok = WriteAll(fd, bytes.constData(), std::size_t(bytes.size()));
    return ::close(fd) == 0 && ok;
}

bool TLog::WriteLog(int Idx, bool ShowDebugString)
{
    if (!FOpen || !ensureFile() || !CanOverwriteFile(FFilePath))
        return false;
    const TLogInfo *entry = GetLogInfo(Idx);
    if (!entry)
        return false;
    const QStringList lines = FormatLogEntry(*entry);
    if (ShowDebugString)
        sendToDebugOutput(lines);
    // This overload writes the empty separator line before the entry; the other one writes it
    // after.
    return appendLines(QStringList{QString()} + lines);
}

bool TLog::WriteLog(const TLogInfo &LogInfo, bool ShowDebugString)
{
    if (FOpen && ensureFile() && CanOverwriteFile(FFilePath)) {
        const QStringList lines = FormatLogEntry(LogInfo);
        if (ShowDebugString)
            sendToDebugOutput(lines);
        // The result of appendLines is dropped, so this overload returns true whatever the write
        // did.
        appendLines(lines + QStringList{QString()});
    }
    return true;
}

std::optional<QStringList> TLog::ReadAllLogs()
{
    if (!FOpen || !ensureFile())
        return std::nullopt;
    QByteArray content;
    if (!ReadWholeFile(FFilePath, content, std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    // For content "a\r\nb\r\n" the split gives "a\r", "b\r" and an empty last item; that item is
    // dropped and the CRs chopped, leaving "a" and "b".
    QStringList lines = QString::fromUtf8(content).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

QStringList TLog::ReadLog(int LogIdx) const
{
    const TLogInfo *entry = GetLogInfo(LogIdx);
    return entry ? FormatLogEntry(*entry) : QStringList();
}

void TLog::StatisticStart()
{
    FStartTime = DateTimeNow();
    // The unsigned tick is kept bit for bit in the signed field until StatisticEnd turns it back.
    FStatistic = qint32(tickCount());
}

void TLog::StatisticEnd()
{
    // Subtracting as unsigned 32-bit values survives the wrap: a start of 0xFFFFFF00 and an end of
    // 0x00000100 give 0x200, so 512 ms. Without an earlier StatisticStart, the start is whatever
    // FStatistic held.
    FStatistic = qint32(tickCount() - quint32(FStatistic));
    fEndTime = DateTimeNow();
}

void TLog::Clear()
{
    qDeleteAll(FLogList);
    FLogList.clear();
}
