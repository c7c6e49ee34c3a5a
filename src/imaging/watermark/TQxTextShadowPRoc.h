#pragma once

#include <QImage>
#include <QRgb>

// The soft shadow of a text layer: blurs the alpha of a bitmap with an integer Gaussian and
// recolours the transparent pixels so that blurred edges fade in the shadow colour.
class TQxTextShadowPRoc {
public:
    // Bmp is ARGB32 premultiplied, changed in place. Radius is the Gaussian's standard deviation
    // in pixels; 0 or less leaves the alpha unchanged. EXpand has no effect.
    void ShadowPRoc(QImage &Bmp, long double Radius, QRgb Clr, qint32 EXpand) const;
};
