#pragma once

#include "cli/BatchOptions.h"
#include "cli/BatchPrompts.h"

#include <functional>

// Exit statuses of velmoz-batch.
enum BatchExit { beAllConverted = 0, beSomeNotConverted = 1, beUsage = 2, beCancelled = 3 };

// The pictures of the sources: files as given, folders scanned for picture names (sorted, with
// sub-folders when recursive; see FolderScan). Stops early when `cancelled` turns true, which the
// caller then checks: the list is incomplete.
QStringList CollectSources(const QStringList &sources, bool recursive, const std::function<bool()> &cancelled);

// Builds the job exactly as the window does, names the outputs, runs it and prints the
// completion line; returns the exit status.
int RunBatch(const BatchOptions &options, BatchPrompts &prompts);
