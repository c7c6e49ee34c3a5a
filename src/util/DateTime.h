#pragma once

#include <QDateTime>

// Date-time values as the records and the log keep them: local time counted in days since
// 30 December 1899, the time of day as the fraction. 0 means that no time is known.
using TDateTime = double;

TDateTime DateTimeFromQDateTime(const QDateTime &local);
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime DateTimeNow();
