#pragma once

#include "BatchProcess.h"

#include <QString>
#include <QStringList>

// velmoz-batch converting `sources` to PNG in `out`, with every allocation beyond
// `maxAllocationMb` made to fail.
BatchProcessResult ConvertToPng(const QString &out, const QStringList &sources, int maxAllocationMb);

// The run refused each of `refused` with a message naming it, after `message` when one is given,
// and went on: `out` holds exactly `written` (names in the folder).
void ExpectRefusedAndJobGoesOn(const BatchProcessResult &run, const QStringList &refused, const QString &out,
                               const QStringList &written,
                               const QString &message = QStringLiteral("Can not open file:"));
