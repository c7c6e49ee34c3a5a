#pragma once

#include <QImage>

// Smooth gradients, hard-edged blocks and fine noise: compresses and decodes like a photograph.
// The same seed gives the same picture.
QImage SyntheticPhoto(int width, int height, quint32 seed);
