/*
 * Builds reference pictures and checks the project's codecs against ImageMagick. TestPattern makes
 * a deterministic source. Both ReadWithImageMagick overloads and ResizeWithImageMagick go through
 * Magick++, and each ends in fromMagick, which yields an ARGB32 QImage. The difference functions
 * measure how far two pictures drift apart. The remaining helpers wrap the project's codec and
 * facade calls, each with a fresh IOContext, and turn their outcomes into gtest expectations.
 */
#include "support/TestImages.h"

#include "imaging/io/ImageIO.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <mutex>

namespace {

void initMagick()
{
    // Magick++ must be initialised before its first use; call_once makes repeated or concurrent
    // calls initialise it only once.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// Size, depth and format name are read before the image is forced to true colour (with matte when
// it has alpha). The export then gives 8-bit BGRA for every pixel, written straight into the
// QImage. On little-endian machines that byte order is the memory layout of ARGB32.
IndependentImage fromMagick(Magick::Image &image)
{
    IndependentImage out;
    out.width = int(image.columns());
    out.height = int(image.rows());
    out.depth = int(image.depth());
    out.magick = QString::fromStdString(image.magick());
    const bool matte = image.matte();
    image.type(matte ? Magick::TrueColorMatteType : Magick::TrueColorType);
    QImage pixels(out.width, out.height, QImage::Format_ARGB32);
    // One byte per channel and four per pixel match ARGB32 rows, whose 32-bit pixels never need
    // padding, so width × height pixels fill the buffer exactly.
    image.write(0, 0, size_t(out.width), size_t(out.height), "BGRA", Magick::CharPixel, pixels.bits());
    // Without a matte channel some coders leave the exported alpha undefined.
    out.pixels = matte ? pixels : pixels.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    out.ok = true;
    return out;
}

} // namespace

QImage TestPattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red ramps 0 to 255 across columns, green ramps 0 to 255 down rows, blue alternates
            // 20/230 in 8×8 squares, and alpha falls from 255 to 55 across columns. A single
            // column or row takes 128, so the ramp never divides by zero. For example, with width
            // 101 and x = 50, r = 127 and a = 155.
            const int r = width > 1 ? x * 255 / (width - 1) : 128;
            const int g = height > 1 ? y * 255 / (height - 1) : 128;
            const int b = ((x / 8 + y / 8) % 2) ? 230 : 20; // hard edges
            const int a = width > 1 ? 255 - x * 200 / (width - 1) : 255;
            row[x] = qRgba(r, g, b, a);
        }
    }
    if (format == QImage::Format_ARGB32)
        return image;
    // Threshold and no-dither flags make every conversion of the pattern give the same pixels,
    // with no dither noise to spoil comparisons.
    return image.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
}

IndependentImage ReadWithImageMagick(const QString &path)
{
    initMagick();
    // Any Magick++ exception, such as a missing file or an unknown format, becomes a result with
    // ok false and the message in error.
    try {
        Magick::Image image;
        image.read(path.toStdString());
        return fromMagick(image);
    } catch (const std::exception &e) {
        IndependentImage out;
        out.error = QString::fromLocal8Bit(e.what());
        return out;
    }
}

IndependentImage ReadWithImageMagick(const QByteArray &data)
{
    initMagick();
    try {
        // The bytes reach ImageMagick as a blob, with no file name to hint at the format, so it
        // must recognise the content.
        Magick::Blob blob(data.constData(), size_t(data.size()));
        Magick::Image image;
        image.read(blob);
        return fromMagick(image);
    } catch (const std::exception &e) {
        IndependentImage out;
        out.error = QString::fromLocal8Bit(e.what());
        return out;
    }
}

QImage ResizeWithImageMagick(const QImage &image, QSize size, int magickFilter)
{
    initMagick();
    // Converting to ARGB32 first guarantees the four bytes per pixel that the BGRA import below
    // expects, whatever the input format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Magick::Image magick(size_t(argb.width()), size_t(argb.height()), "BGRA", Magick::CharPixel, argb.constBits());
    magick.filterType(static_cast<Magick::FilterTypes>(magickFilter));
    Magick::Geometry geometry(size_t(size.width()), size_t(size.height()));
    // aspect(true) makes the result exactly the requested width × height; without it ImageMagick
    // would fit inside the box and keep the proportions.
    geometry.aspect(true);
    magick.resize(geometry);
    return fromMagick(magick).pixels;
}

// All four channels of every pixel are compared and the largest absolute gap is kept. For example,
// pixels (10,20,30,255) and (12,20,25,250) give 5.
int MaxChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return worst;
}

double MeanChannelDifference(const QImage &a, const QImage &b)
{
    // 1e9 lies far above any real mean, which is at most 255, so any tolerance check fails on
    // mismatched or null images.
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
    }
    // The sum covers four channels per pixel, so it is divided by 4 × w × h. For example, one
    // channel off by 8 in a 2×1 picture gives 8 / 8 = 1.0.
    return sum / (4.0 * x.width() * x.height());
}

QByteArray WriteToMemory(const ImageCodec &codec, const WorkImage &image)
{
    MemorySink sink;
    IOContext context;
    const IOResult result = codec.write(image, sink, context);
    // A failed write is an EXPECT, so the test carries on and gets whatever bytes the sink holds.
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    return sink.bytes();
}

IOResult SaveTestPicture(const QString &path, QSize size)
{
    WorkImage picture;
    // Format_RGB32 drops the pattern's alpha ramp, which is what makes the saved picture opaque.
    picture.Bitmap = TestPattern(size.width(), size.height(), QImage::Format_RGB32);
    IOContext context;
    return SaveImageFile(path, picture, context);
}

IOResult LoadForTest(const QString &path, WorkImage &image, const ReadOptions &options)
{
    IOContext context;
    return LoadImageFile(path, options, image, context);
}

void ExpectDataBoundCases(const ImageCodec &codec, std::span<const DataBoundCase> cases,
                          const std::function<void(const QImage &)> &check)
{
    for (const DataBoundCase &c : cases) {
        // Each failure is labelled with its case's name. `check` runs only when the read
        // succeeded, so a rejected file is judged by its status and warning alone.
        SCOPED_TRACE(c.name);
        WorkImage image;
        IOContext context;
        const IOResult result = codec.read(c.data, ReadOptions{}, image, context);
        EXPECT_EQ(result.status, c.status) << result.message.toStdString();
        // Only whether any warning text exists is compared, not its wording.
        EXPECT_EQ(!result.warning.isEmpty(), c.warned) << result.warning.toStdString();
        if (result.ok())
            check(image.Bitmap);
    }
}

// A fresh ReadOptions and IOContext on each call mean nothing carries over from earlier reads.
// With ReadImageThrough, by contrast, the caller's reader and context persist from one index to
// the next.
ImageRead ReadImageAlone(const ImageCodec &codec, const QByteArray &data, int index)
{
    ImageRead read;
    ReadOptions options;
    options.ImageIndex = index;
    IOContext context;
    read.result = codec.read(data, options, read.image, context);
    return read;
}

ImageRead ReadImageThrough(FrameReader &reader, int index, IOContext &context)
{
    ImageRead read;
    ReadOptions options;
    options.ImageIndex = index;
    read.result = reader.read(options, read.image, context);
    return read;
}
