#include "imaging/resize/ScaleToFit.h"

#include <cmath>

namespace {

qint32 scaledSide(qint32 side, double scale)
{
    const auto scaled = static_cast<qint32>(std::trunc(static_cast<long double>(side) * static_cast<long double>(scale)));
    return scaled == 0 ? 1 : scaled;
}

// The two ratios at extended precision; on a tie the height ratio is the one taken.
void scaleBy(bool larger, qint32 Ow, qint32 Oh, qint32 BoxW, qint32 BoxH, qint32 &Width, qint32 &Height)
{
    if (Ow == 0 || Oh == 0)
        return;
    const long double sx = static_cast<long double>(BoxW) / Ow;
    const long double sy = static_cast<long double>(BoxH) / Oh;
    const bool takeWidth = larger ? sx > sy : sx < sy;
    const double s = static_cast<double>(takeWidth ? sx : sy);
    Width = scaledSide(Ow, s);
    Height = scaledSide(Oh, s);
}

} // namespace

void ScaleToFit(qint32 Ow, qint32 Oh, qint32 BoxW, qint32 BoxH, qint32 &Width, qint32 &Height)
{
    scaleBy(false, Ow, Oh, BoxW, BoxH, Width, Height);
}

void ScaleToCover(qint32 Ow, qint32 Oh, qint32 BoxW, qint32 BoxH, qint32 &Width, qint32 &Height)
{
    scaleBy(true, Ow, Oh, BoxW, BoxH, Width, Height);
}

qint32 RoundHalfEven(long double value)
{
    // Sizes far outside any picture (a corrupt preset, say) saturate instead of overflowing.
    if (std::isnan(value))
        return 0;
    const long double rounded = std::nearbyintl(value);
    if (rounded >= 2147483647.0L)
        return 2147483647;
    if (rounded <= -2147483648.0L)
        return -2147483647 - 1;
    return static_cast<qint32>(rounded);
}
