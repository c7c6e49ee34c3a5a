#pragma once

#include <QtGlobal>

// The aspect-preserving fit of the whole program. The scale is formed at extended precision,
// stored as a double and applied at extended precision with truncation, so the side that should
// equal the box can come out one pixel short (1920 x 1080 into 1024 x 768 gives 1023 x 575).
// A zero source side leaves Width and Height as they are; a zero result side becomes 1.
void ScaleToFit(qint32 Ow, qint32 Oh, qint32 BoxW, qint32 BoxH, qint32 &Width, qint32 &Height);

// The same with the larger of the two ratios: the smallest size that covers the box.
void ScaleToCover(qint32 Ow, qint32 Oh, qint32 BoxW, qint32 BoxH, qint32 &Width, qint32 &Height);

// Round to nearest, ties to even, at extended precision.
qint32 RoundHalfEven(long double value);
