/*
 * Limits how large a picture any reader may decode, and lets a thread add a memory check on top.
 * Each PictureMemoryClaim installs its callback in a thread-local pointer and restores the
 * previous one when destroyed. Claims can therefore nest, provided they are destroyed in reverse
 * order of creation. CheckPixelBudget rejects bad sizes first and only then consults the innermost
 * claim.
 */
#include "imaging/io/PixelBudget.h"

namespace {

// This points to the claim object of the innermost live PictureMemoryClaim on the thread, or is
// null when there is none.
thread_local const PictureMemoryClaim::Claim *threadClaim = nullptr;

} // namespace

PictureMemoryClaim::PictureMemoryClaim(Claim claim) : claim_(std::move(claim)), outer_(threadClaim)
{
    threadClaim = &claim_;
}

PictureMemoryClaim::~PictureMemoryClaim()
{
    threadClaim = outer_;
}

IOResult CheckPixelBudget(qint64 width, qint64 height)
{
    return CheckPixelBudget(width, height, width, height);
}

IOResult CheckPixelBudget(qint64 width, qint64 height, qint64 decodedWidth, qint64 decodedHeight)
{
    if (width <= 0 || height <= 0)
        return IOResult::cannotOpen(QStringLiteral("Invalid image size %1 x %2").arg(width).arg(height));
    // The side limits are checked first and the product is only computed after they pass, so it
    // stays within 2^40 and cannot overflow.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return IOResult::cannotOpen(
            QStringLiteral("Image size %1 x %2 exceeds the limit of %3 megapixels or %4 pixels a side")
                .arg(width)
                .arg(height)
                .arg(kMaxImagePixels / (1024 * 1024))
                .arg(kMaxImageSide));
    // Four bytes are weighed per decoded pixel; for example, 1024 x 1024 is weighed as 4 MiB. With
    // no claim installed, any size within the limits passes.
    if (threadClaim && !(*threadClaim)(decodedWidth * decodedHeight * 4))
        return IOResult::aborted();
    return IOResult::success();
}
