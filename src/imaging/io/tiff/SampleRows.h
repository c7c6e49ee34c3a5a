#pragma once

#include <QImage>
#include <QtGlobal>

// Rows of samples as TIFF strips and PDF image streams store them: top row first, each row
// starting on a byte, samples packed most significant bit first.
enum class SampleLayout {
    Bilevel, // 1 bit a pixel, from Format_Mono
    Index4,  // 4-bit palette indices, from Format_Indexed8 with at most 16 colours
    Index8,  // 8-bit palette indices, from Format_Indexed8
    Gray8,   // from Format_Grayscale8
    Rgb8,    // 3 bytes R, G, B, from Format_RGB32 or ARGB32
    Rgba8,   // 4 bytes R, G, B, unassociated A, from Format_ARGB32
};

qsizetype PackedRowBytes(SampleLayout layout, int width);

// Packs row y of image, which must be in the format the layout names, into out
// (PackedRowBytes long). For Bilevel, invertBits flips every pixel; bits past the width are 0.
void PackRow(const QImage &image, int y, SampleLayout layout, bool invertBits, uchar *out);

// True when bit 0 of a Format_Mono image is the darker of its two colours.
bool MonoZeroIsDark(const QImage &image);

// True when every colour of an indexed image's table is a grey.
bool PaletteIsGray(const QImage &image);
