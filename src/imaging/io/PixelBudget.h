#pragma once

#include "imaging/io/IOResult.h"

#include <QtGlobal>

#include <functional>

// The largest image any reader decodes. A header that claims more is refused before anything is
// allocated, like any file that cannot be opened, so a "decompression bomb" costs nothing.
// 256 megapixels is 1 GiB as 32-bit pixels: far beyond any camera, within a desktop's memory
// even with a second image in flight. The side limit only keeps row sizes far from overflow;
// long thin strips (a fax page of 1 x 65537) stay readable.
inline constexpr qint64 kMaxImagePixels = 256LL * 1024 * 1024;
inline constexpr int kMaxImageSide = 1 << 20;

// Ok when width x height is within the budget; otherwise CannotOpen naming the size.
IOResult CheckPixelBudget(qint64 width, qint64 height);
// Same, for a reader that decodes the picture at a reduced size: the limit holds for the picture's
// own size, and the memory weighed is that of the decoded one.
IOResult CheckPixelBudget(qint64 width, qint64 height, qint64 decodedWidth, qint64 decodedHeight);

// Lets the code on one thread weigh each picture a reader there is about to allocate: a read
// made ahead of a job answers whether the picture fits the memory the job may hold, and when it
// does not, CheckPixelBudget fails with Aborted and nothing is allocated. Holds for the lifetime
// of the object, on the thread that made it.
class PictureMemoryClaim {
public:
    // Called with the bytes of each picture the thread's readers are about to allocate (4 a pixel);
    // true to go on.
    using Claim = std::function<bool(qint64 bytes)>;
    explicit PictureMemoryClaim(Claim claim);
    ~PictureMemoryClaim();
    PictureMemoryClaim(const PictureMemoryClaim &) = delete;
    PictureMemoryClaim &operator=(const PictureMemoryClaim &) = delete;

private:
    Claim claim_;
    const Claim *outer_;
};
