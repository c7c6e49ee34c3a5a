#pragma once

// The two questions a conversion asks around its sources: whether to drop sources that no longer
// exist, before the job; and whether to go on with an output larger than 9999 pixels a side,
// before each image is processed.

#include "engine/UserPrompts.h"
#include "imaging/io/IOParams.h"
#include "imaging/resize/ResizeInfo.h"
#include "records/ConvertRecords.h"

#include <QStringList>

// Walks the sources from the last to the first and drops each missing one from SrcFiles and,
// when there is one, the paired entry of DesFiles, after the user agreed once for all; Cancel
// empties both lists.
void CheckSourcesExist(QStringList &SrcFiles, QStringList *DesFiles, UserPrompts &Prompts, const QString &Caption);

// True to go on: always without a resize request or resize manager, or when the final canvas
// stays within 9999 x 9999; otherwise the user's OK.
bool CheckOutputSize(const TResizeInfo *PSizeInfo, const TBorderInfo *PBorder, const IOParams &Params,
                     UserPrompts &Prompts, const QString &Caption);

inline constexpr int kMaxOutputSide = 9999;
