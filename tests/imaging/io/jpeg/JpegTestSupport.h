#pragma once

// Helpers shared by the JPEG tests: running our codec on bytes, listing a file's markers and
// asking exiftool, the independent reader for metadata.

#include "imaging/io/Codecs.h"
#include "support/TestFiles.h"

#include <QList>
#include <QProcess>
#include <QTemporaryDir>

struct Decoded {
    IOResult result;
    WorkImage image;
};

inline Decoded DecodeWithCodec(const QByteArray &data, const ReadOptions &options = {})
{
    Decoded out;
    IOContext context;
    out.result = JpegCodec().read(data, options, out.image, context);
    return out;
}

inline QByteArray EncodeWithCodec(const WorkImage &image)
{
    MemorySink sink;
    IOContext context;
    const IOResult result = JpegCodec().write(image, sink, context);
    return result.ok() ? sink.bytes() : QByteArray();
}

inline QByteArray EncodeWithCodec(const QImage &bitmap, const JpegWriteParams &jpeg = {})
{
    WorkImage image;
    image.Bitmap = bitmap;
    image.Params.Jpeg = jpeg;
    return EncodeWithCodec(image);
}

struct Segment {
    int marker = 0; // 0xE0 for APP0 and so on
    QByteArray payload;
};

// The marker segments before the first scan, read by hand from the bytes.
inline QList<Segment> SegmentsBeforeScan(const QByteArray &jpeg)
{
    QList<Segment> segments;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const int marker = quint8(jpeg[at + 1]);
        const int length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
        segments.append({marker, jpeg.mid(at + 4, length - 2)});
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return segments;
}

// exiftool's output for arguments given before the file, run on the bytes written to a file.
inline QByteArray RunExifTool(const QByteArray &file, const QStringList &arguments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe.jpg"));
    WriteTestFile(path, file);
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), arguments + QStringList{path});
    exiftool.waitForFinished(-1);
    return exiftool.readAllStandardOutput();
}

// One tag's value as exiftool prints it, or its raw bytes with binary.
inline QString ExifToolTag(const QByteArray &file, const QString &tag)
{
    const QStringList args{QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-s"), QLatin1Char('-') + tag};
    return QString::fromUtf8(RunExifTool(file, args)).trimmed();
}
