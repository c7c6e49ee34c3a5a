#pragma once

#include "util/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

enum TInfoType : quint8 { itWarning, itError, itInformation, itStatistics };

struct TLogInfo {
    TDateTime time = 0;
    TInfoType infoType = itInformation;
    QStringList info; // one item a line
};

// A list of log entries kept in memory and appended on request to a log file, plus a timer for
// one task. The program keeps one instance and leaves it closed, so it writes nothing unless
// someone opens it with Init.
//
// One entry in the file (UTF-8, lines ended by CR LF):
//   Type: Information
//   Time: 2026/12/12/15/47/10
//   Info: first line
//         further lines, each after six blanks
class TLog {
public:
    TLog();
    ~TLog();
    TLog(const TLog &) = delete;
    TLog &operator=(const TLog &) = delete;

    void SetOpen(bool Value) { FOpen = Value; }
    qint32 Statistic() const { return FStatistic; }

    // Opens the log on that file, creating it empty when missing.
    bool Init(const QString &DestDir);
    // A new entry stamped now, of type itInformation, with no text; returns its index.
    int AppendLog();
    // Takes ownership of a caller-made entry; returns its index.
    int AppendLog(std::unique_ptr<TLogInfo> LogInfo);
    TLogInfo *GetLogInfo(int Idx) const;

    // Appends an empty line and entry Idx. False when the log is closed, the file cannot be
    // created or written, another program holds it, or there is no such entry.
    bool WriteLog(int Idx, bool ShowDebugString);
    // Appends the entry and then an empty line when the file can be written; always true.
    bool WriteLog(const TLogInfo &LogInfo, bool ShowDebugString);

    // Every line of the file, or nothing when the log is closed or the file cannot be read.
    std::optional<QStringList> ReadAllLogs();
    // The lines entry LogIdx gives in the file; empty for an index with no entry.
    QStringList ReadLog(int LogIdx) const;

    void StatisticStart();
    void StatisticEnd();
    void Clear();

private:
    bool ensureFile();
    bool appendLines(const QStringList &lines);

    QString FFilePath;
    QList<TLogInfo *> FLogList;
    TDateTime FStartTime = 0;
    TDateTime fEndTime = 0;
    qint32 FStatistic = 0;
    bool FOpen = false;
};

// The lines one entry is written as, without the empty separator line.
QStringList FormatLogEntry(const TLogInfo &LogInfo);
