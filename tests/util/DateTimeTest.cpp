/*
 * Checks, in both directions, the conversion between a local QDateTime and a double counting days
 * since midnight of 30 December 1899, whose fraction is the time of day.
 */
#include "util/DateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, CountsDaysSinceTheEndOf1899)
{
    const struct {
        QDateTime local;
        double expected;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25},
        {QDateTime(QDate(2024, 3, 1), QTime(18, 0)), 45352.75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.local.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(DateTimeFromQDateTime(c.local), c.expected);
        EXPECT_EQ(DateTimeToQDateTime(c.expected), c.local);
    }
}

TEST(DateTime, AFractionJustBelowMidnightRoundsIntoTheNextDay)
{
    // 0.1 millisecond short of a whole day must round up to the next midnight, not down to
    // 23:59:59.999.
    const double almost = 45352.0 + (86400000.0 - 0.1) / 86400000.0;
    EXPECT_EQ(DateTimeToQDateTime(almost), QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
}

} // namespace
