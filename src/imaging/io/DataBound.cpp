#include "imaging/io/DataBound.h"

#include <limits>

IOResult CheckDataCanHold(qint64 width, qint64 height, qint64 decodedBytes, qint64 dataBytes, qint64 maxExpansion)
{
    // Files are at most a few GiB and expansions a few thousand, so the product cannot overflow;
    // the clamp keeps a careless caller's figures from wrapping all the same.
    const qint64 data = qMax<qint64>(0, dataBytes);
    const qint64 expansion = qMax<qint64>(1, maxExpansion);
    const qint64 holdable = data > (std::numeric_limits<qint64>::max() / 2) / expansion
                                ? std::numeric_limits<qint64>::max() / 2
                                : data * expansion + kAlwaysAllowedDecodedBytes;
    if (decodedBytes <= holdable)
        return IOResult::success();
    return IOResult::cannotOpen(QStringLiteral("Image size %1 x %2 is more than %3 bytes of data can hold")
                                    .arg(width)
                                    .arg(height)
                                    .arg(dataBytes));
}
