#pragma once

#include <QtGlobal>

// Constants of the PSD (version 1) and PSB (version 2) layouts that reader and writer share.
enum class PsdColorMode : quint16 {
    Bitmap = 0,
    Grayscale = 1,
    Indexed = 2,
    Rgb = 3,
    Cmyk = 4,
    Multichannel = 7,
    Duotone = 8,
    Lab = 9,
};

enum class PsdCompression : quint16 { Raw = 0, Rle = 1 };

inline constexpr int kPsdMaxSide = 30000;
inline constexpr int kPsbMaxSide = 300000;
inline constexpr int kPsdMaxChannels = 56;
