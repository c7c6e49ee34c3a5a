#pragma once

#include "records/ConvertRecords.h"

#include <QStringList>

// Every field in which two profiles differ, as paths such as "WatermarkPointer.TwmInfo.Shadow.Blur";
// empty when they are the same. Written field by field, apart from the file layout, so that a field
// the layout forgets shows up here. Floats count as the same only when their bits are.
QStringList ProfileDifferences(const TProfile &expected, const TProfile &actual);
