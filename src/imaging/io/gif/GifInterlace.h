#pragma once

#include <vector>

// The picture row each stored row of an interlaced GIF frame belongs to: the rows come in four
// passes (every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1). Readers and
// writers share it so both walk the same order.
std::vector<int> GifInterlacedRowOrder(int height);
