#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

#include <functional>

struct GifFileType;

// One frame as its image descriptor and the Graphics Control Extension before it describe it.
struct GifFrame {
    QRect Rect;                // position and size on the logical screen (may reach outside it)
    bool Interlaced = false;
    int Disposal = 0;          // 0 unspecified, 1 leave, 2 restore background, 3 restore previous
    int TransparentIndex = -1; // -1 when none
    int DelayTime = 0;         // hundredths of a second
    QList<QRgb> Colors;        // the local colour table, else the global one; empty when neither
    int ColorBits = 8;         // bits per entry index of that table
};

// Walks the records of a GIF held in memory with giflib's record-level API, so every frame's
// size and position is known before anything is allocated for it. The reader keeps its own
// position in the data and moves to the end of each frame's pixel data itself, which keeps it in
// step with the records even after a frame whose LZW data is damaged.
class GifFrameReader {
public:
    explicit GifFrameReader(const QByteArray &data);
    ~GifFrameReader();
    GifFrameReader(const GifFrameReader &) = delete;
    GifFrameReader &operator=(const GifFrameReader &) = delete;

    // Reads the header and the logical screen descriptor; false with error() when the data is
    // not a GIF file giflib accepts.
    bool open();
    QString error() const { return error_; }
    int screenWidth() const;
    int screenHeight() const;

    // Moves to the next frame's descriptor. False at the trailer, at the end of the data or at a
    // record that cannot be read; damage() then says why when it was not a clean end.
    bool nextFrame(GifFrame &frame);
    // Decodes the current frame's pixels as palette indexes, one call per picture row (interlaced
    // frames arrive in pass order with their true row number). Stops early when the row callback
    // returns false. Returns false when the pixel data is damaged or short, with damage() set.
    // Frames that are not decoded are skipped by the next call of nextFrame().
    using RowCallback = std::function<bool(int row, const quint8 *indexes)>;
    bool decodeFrame(const RowCallback &onRow);
    QString damage() const { return damage_; }

    // The XMP packet of the file, when it holds one in the usual application extension.
    QByteArray xmp() const { return xmp_; }

private:
    static int readData(GifFileType *gif, unsigned char *buffer, int length);
    bool readExtension(GifFrame &pending);
    bool fail(const QString &why);

    const QByteArray &data_;
    qint64 position_ = 0;
    qint64 frameDataEnd_ = -1; // where the current frame's pixel data ends
    GifFileType *gif_ = nullptr;
    QString error_;
    QString damage_;
    QByteArray xmp_;
};
