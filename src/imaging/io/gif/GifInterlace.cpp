/*
 * Lists each interlaced pass in turn, a start row and stride per pass, so a height of 5 gives rows
 * 0, 4, 2, 1, 3.
 */
#include "imaging/io/gif/GifInterlace.h"

std::vector<int> GifInterlacedRowOrder(int height)
{
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    std::vector<int> order;
    order.reserve(std::size_t(height > 0 ? height : 0));
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}
