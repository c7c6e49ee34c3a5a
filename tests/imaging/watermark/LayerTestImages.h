#pragma once

// Small pictures and plane geometry shared by the layer tests.

#include <QImage>
#include <QPointF>

#include <cmath>
#include <numbers>

// An opaque picture of one colour, in the layers' pixel format.
inline QImage SolidBitmap(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(color));
    return image;
}

// A transparent drawing surface.
inline QImage EmptyCanvas(int width, int height)
{
    return SolidBitmap(width, height, 0x00000000);
}

inline bool IsTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Point turned clockwise (on a y-down image) by Degrees about Centre, written out with sine and
// cosine so that the tests do not share the layer's own transform code.
inline QPointF TurnedAbout(QPointF Point, QPointF Centre, double Degrees)
{
    const double a = Degrees * std::numbers::pi / 180;
    const double dx = Point.x() - Centre.x();
    const double dy = Point.y() - Centre.y();
    return {Centre.x() + dx * std::cos(a) - dy * std::sin(a), Centre.y() + dx * std::sin(a) + dy * std::cos(a)};
}
