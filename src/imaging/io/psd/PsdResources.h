#pragma once

#include <QByteArray>
#include <QtGlobal>

// The image resources section of a PSD file: what the reader takes from it and what the writer
// puts in it.
struct PsdResources {
    double DpiX = 0;
    double DpiY = 0;
    QByteArray Exif;
    QByteArray Iptc;
    QByteArray Xmp;
    int TransparentIndex = -1; // of an indexed image's palette
};

// Reads the resource blocks of [data, data + size). A block whose length runs past the section
// ends the walk; the blocks before it are kept.
PsdResources ParsePsdResources(const quint8 *data, qint64 size);

// The resources section of a written file (without its length field): the resolution when
// both DPI values are known, nothing otherwise.
QByteArray BuildPsdResources(double dpiX, double dpiY);
