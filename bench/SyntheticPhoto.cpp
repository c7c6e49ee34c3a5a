/*
 * Builds a seeded test picture pixel by pixel from a 32-bit xorshift sequence, with gradient red
 * and green, blocky blue and one shared noise value per pixel.
 */
#include "SyntheticPhoto.h"

#include <algorithm>

QImage SyntheticPhoto(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Forcing the low bit keeps the state nonzero, since xorshift from zero stays zero.
    quint32 state = seed | 1;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = int(state % 25) - 12;
            const int block = ((x / 97 + y / 61) % 2) * 100 - 50;
            line[x] = qRgb(std::clamp(x * 255 / width + noise, 0, 255), std::clamp(y * 255 / height + noise, 0, 255),
                           std::clamp(128 + block + noise, 0, 255));
        }
    }
    return image;
}
