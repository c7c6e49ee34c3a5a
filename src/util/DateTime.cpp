/*
 * Converts between QDateTime and day counts from 30 December 1899, with the local time of day as
 * the fraction, so 1900-01-01 12:00 maps to 2.5.
 */
#include "util/DateTime.h"

#include <cmath>

namespace {
constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;
const QDate kEpoch(1899, 12, 30);
} // namespace

TDateTime DateTimeFromQDateTime(const QDateTime &local)
{
    const QDateTime t = local.toLocalTime();
    const qint64 days = kEpoch.daysTo(t.date());
    return double(days) + double(t.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    // Whole milliseconds first, so that a fraction which rounds up to midnight starts the next day.
    const qint64 total = qint64(std::llround(value * double(kMsecsPerDay)));
    // Floor division: -0.25 gives a total of -21600000, days of -1 and msecs of 64800000, which is
    // 29 December 1899 18:00.
    const qint64 days = total >= 0 ? total / kMsecsPerDay : -((-total + kMsecsPerDay - 1) / kMsecsPerDay);
    const qint64 msecs = total - days * kMsecsPerDay;
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

TDateTime DateTimeNow()
{
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}
