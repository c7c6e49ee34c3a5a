/*
 * Shared helpers for the small codecs. They pad colour tables, map any QImage format onto the work
 * image's formats, detect alpha that is all zero or a palette that is not opaque, and write a
 * finished file to the sink in chunks.
 */
#include "imaging/io/bmp/BitmapHelpers.h"

// The table is taken by value and only ever grows; a table already holding count or more entries
// is returned unchanged.
QList<QRgb> PaddedColorTable(QList<QRgb> table, int count)
{
    while (table.size() < count)
        table.append(qRgb(0, 0, 0));
    return table;
}

QImage CanonicalBitmap(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    // LSB-first mono is repacked as MSB-first Mono, which keeps it at 1 bit instead of widening it
    // to RGB32.
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Mono);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

bool HasVisibleAlpha(const QImage &argb)
{
    // The scan stops at the first pixel whose alpha is not zero. An empty image has no rows and
    // gives false.
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return true;
    }
    return false;
}

QImage OpaqueWhenAlphaIsEmpty(const QImage &argb)
{
    // Images that are not ARGB32 pass through untouched.
    if (argb.format() != QImage::Format_ARGB32 || HasVisibleAlpha(argb))
        return argb;
    // Qt only sets the alpha byte to 255 here; the colour values stay as stored.
    return argb.convertToFormat(QImage::Format_RGB32);
}

bool ColorTableHasAlpha(const QList<QRgb> &table)
{
    // An empty table gives false.
    for (QRgb c : table)
        if (qAlpha(c) != 255)
            return true;
    return false;
}

IOResult WriteEncodedFile(const QByteArray &file, ByteSink &sink, IOContext &context)
{
    // The data is written in 1 MiB pieces, so progress is reported, and a stop request is
    // honoured, between pieces.
    constexpr qsizetype chunk = 1 << 20;
    for (qsizetype done = 0; done < file.size(); done += chunk) {
        const qsizetype n = std::min(chunk, file.size() - done);
        if (!sink.write(file.constData() + done, std::size_t(n)))
            return IOResult::failed(QStringLiteral("Cannot write the file"));
        // A progress call that returns false ends the write with Aborted, and the bytes already
        // written stay in the sink.
        if (!context.progress(50 + 50 * (done + n), 100 * file.size()))
            return IOResult::aborted();
    }
    return IOResult::success();
}
