#pragma once

// What a conversion checks before and around its sources: whether the job's records can be
// carried out as asked; whether to drop sources that no longer exist, before the job; and whether
// to go on with an output larger than 9999 pixels a side, before each image is processed.

#include "engine/UserPrompts.h"
#include "imaging/io/IOParams.h"
#include "imaging/resize/ResizeInfo.h"
#include "records/ConvertRecords.h"

#include <QStringList>

#include <optional>

// Why the job cannot run as its records ask, or nothing: a format record of another format or
// with an option out of its range, a resize or a border without the service that carries it out.
std::optional<QString> CheckJobRecords(const TConvertInfo &Info);

// Walks the sources from the last to the first and drops each missing one from SrcFiles and,
// when there is one, the paired entry of DesFiles, after the user agreed once for all; Cancel
// empties both lists.
void CheckSourcesExist(QStringList &SrcFiles, QStringList *DesFiles, UserPrompts &Prompts, const QString &Caption);

// True to go on: always without a resize request or resize manager, or when the final canvas
// stays within 9999 x 9999; otherwise the user's OK.
bool CheckOutputSize(const TResizeInfo *PSizeInfo, const TBorderInfo *PBorder, const IOParams &Params,
                     UserPrompts &Prompts, const QString &Caption);

inline constexpr int kMaxOutputSide = 9999;
