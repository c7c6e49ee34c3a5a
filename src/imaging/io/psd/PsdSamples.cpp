/*
 * Converts one channel row of 8-, 16- or 32-bit float big-endian samples to bytes, turns PSD Lab
 * values into sRGB bytes, and removes the white matte from a transparent composite. Every path
 * ends in a clamp to 0..255, so out-of-range input saturates rather than wraps.
 */
#include "imaging/io/psd/PsdSamples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

double srgbEncode(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    // The sRGB transfer curve: linear below the 0.0031308 knee, a 1/2.4 power above it.
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

quint8 toByte(double unit)
{
    return quint8(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

float floatBigEndian(const quint8 *p)
{
    const quint32 bits = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void SamplesToEight(const quint8 *row, int depth, qint64 width, quint8 *out)
{
    switch (depth) {
    case 8:
        std::memcpy(out, row, std::size_t(width));
        break;
    case 16:
        for (qint64 x = 0; x < width; ++x) {
            const unsigned v = (unsigned(row[2 * x]) << 8) | row[2 * x + 1];
            // Rounds to nearest without overflow: 65535 gives 255, 32768 gives (8355840 + 32767) /
            // 65535 = 128.
            out[x] = quint8((v * 255 + 32767) / 65535);
        }
        break;
    case 32:
        for (qint64 x = 0; x < width; ++x) {
            const double v = floatBigEndian(row + 4 * x);
            // NaN becomes 0; values above 1 saturate to 255 through toByte.
            out[x] = toByte(std::isnan(v) ? 0.0 : v);
        }
        break;
    default:
        // Any other depth yields a black row.
        std::memset(out, 0, std::size_t(width));
        break;
    }
}

void LabToRgb(quint8 l, quint8 a, quint8 b, quint8 &red, quint8 &green, quint8 &blue)
{
    // L byte 0..255 maps to L* 0..100, and a and b are offset by 128; l = 255, a = b = 128 gives
    // fy = 1, x = 0.9642, z = 0.8249, and red ≈ 1.0001, which is 255.
    const double fy = (l * 100.0 / 255.0 + 16.0) / 116.0;
    const double fx = fy + (a - 128.0) / 500.0;
    const double fz = fy - (b - 128.0) / 200.0;
    // Inverse of the CIE f function, with its linear segment below 6/29.
    const auto finv = [](double t) { return t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0); };
    // D50 white, as Photoshop's Lab mode uses.
    const double x = 0.9642 * finv(fx), y = finv(fy), z = 0.8249 * finv(fz);
    // XYZ (D50) to linear sRGB with Bradford adaptation to D65.
    const double r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
    const double g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
    const double bl = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
    red = toByte(srgbEncode(r));
    green = toByte(srgbEncode(g));
    blue = toByte(srgbEncode(bl));
}

quint8 UnmatteFromWhite(quint8 value, quint8 alpha)
{
    if (alpha == 0 || alpha == 255)
        return value;
    // A matted value is c = v·a/255 + (255 − a), so v = (c − (255 − a))·255 / a, rounded by a/2;
    // white at alpha 128 gives (128 × 255 + 64) / 128 = 255. Alpha 0 returns early, which also
    // keeps this division defined.
    const int v = (int(value) - (255 - alpha)) * 255 + alpha / 2;
    return quint8(std::clamp(v / alpha, 0, 255));
}
