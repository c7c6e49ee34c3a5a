// GIFs of a few hundred bytes whose screen and frames claim 16384 x 16384 pixels: within the
// pixel budget, but more than their data could ever fill. Each is refused like an unreadable
// file before its canvas is allocated, however many frames it has, and the job goes on. The
// program runs with every allocation above 64 MB turned into a crash.
#include "RefusedSources.h"

#include "imaging/io/ImageIO.h"

#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char(value >> 8));
}

// `frames` frames of 16384 x 16384 on a screen of that size, each restoring what was under it
// (so a reader that trusts the claim copies the canvas for every frame), each one pixel of LZW.
QByteArray hugeFrameClaim(int frames)
{
    QByteArray gif = "GIF89a" + le16(16384) + le16(16384) + QByteArray("\x80\x00\x00", 3);
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int k = 0; k < frames; ++k) {
        gif += QByteArray("\x21\xF9\x04\x0C\x01\x00\x00\x00", 8); // restore previous, delay 1
        gif += ',' + le16(0) + le16(0) + le16(16384) + le16(16384) + QByteArray(1, 0);
        gif += QByteArray("\x02\x02\x44\x01\x00", 5); // clear code, index 0, end code
    }
    return gif + ';';
}

TEST(HugeFrameClaim, TinyGifsOfHugeFramesAreRefusedBeforeTheirCanvas)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(SaveTestPicture(good, QSize(32, 24)).ok());
    for (const int frames : {1, 20}) {
        SCOPED_TRACE(frames);
        const QByteArray claim = hugeFrameClaim(frames);
        ASSERT_LT(claim.size(), 500);
        const QString path = dir.filePath(QStringLiteral("claim-%1.gif").arg(frames));
        WriteTestFile(path, claim);
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(frames));
        ExpectRefusedAndJobGoesOn(ConvertToPng(out, {path, good}, 64), {path}, out, {QStringLiteral("good.png")});
    }
}

} // namespace
