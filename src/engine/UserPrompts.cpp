/*
 * Gives each kind of progress run the title its progress dialog shows.
 */
#include "engine/UserPrompts.h"

QString ProgressTitle(ProgressKind kind)
{
    switch (kind) {
    case ProgressKind::Analysing: return QStringLiteral("Analysing...");
    case ProgressKind::Loading: return QStringLiteral("Loading...");
    case ProgressKind::Converting: return QStringLiteral("Converting...");
    }
    // Reached only for a value outside the three kinds, which gets an empty title.
    return QString();
}
