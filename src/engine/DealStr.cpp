#include "engine/DealStr.h"

namespace {

// The smallest k (1 <= k <= length) whose first k characters are wider than width; the text is
// known not to fit. Prefix widths grow with k, so a binary search finds it.
qsizetype firstOverflow(const QString &text, const TextWidth &measure, int width)
{
    qsizetype lo = 1, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (measure(text.left(mid)) > width)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

QString DealStr(const QString &Str, const TextWidth &Cavs, int Width)
{
    if (Cavs(Str) <= Width)
        return Str;
    const qsizetype a = firstOverflow(Str, Cavs, Width);
    const QString first = Str.left(a - 1);
    const QString rest = Str.mid(a - 1);
    if (Cavs(rest) <= Width)
        return first + QStringLiteral("\r\n") + rest;
    const qsizetype b = firstOverflow(rest, Cavs, Width);
    return first + QStringLiteral("\r\n") + rest.left(qMax<qsizetype>(0, b - 5)) + QStringLiteral("...");
}
