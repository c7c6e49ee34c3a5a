// A source of many frames or pages is read from disk once, when the job reaches it: its later
// frames come from that read even when the file changes on disk in the middle of the source.
#include "support/JobFixture.h"
#include "support/TestFiles.h"

#include <QFile>

#include <tiffio.h>

namespace {

constexpr int kFrames = 4;

QRgb frameColour(int k)
{
    return qRgb(40 + 60 * k, 0, 0);
}

class MultiFrameSource : public JobFixture {
protected:
    // A GIF or TIFF of `frames` frames of 20 x 10 pixels, frame k of frameColour(k), or all of
    // `colour` when one is given.
    void writeFrames(const QString &path, int frames, std::optional<QRgb> colour = {})
    {
        std::unique_ptr<DocumentFile> document;
        ASSERT_TRUE(DocumentFile::create(path, IOParams{}, document).ok());
        IOContext context;
        for (int k = 0; k < frames; ++k) {
            WorkImage frame;
            frame.Bitmap = QImage(20, 10, QImage::Format_RGB32);
            frame.Bitmap.fill(colour.value_or(frameColour(k)));
            ASSERT_TRUE(document->addPage(frame, context).ok());
        }
        ASSERT_TRUE(document->finish(context).ok());
    }

    // Once the source's first frame is being read, the source becomes a one-frame file of
    // another colour; a job that went back to the disk for a later frame would find that.
    void replaceSourceWhileItsFirstFrameIsRead(const QString &source)
    {
        // The first call is the job's start; the next ones come from the first frame's read.
        prompts_.onEvent = [this, source](int event) {
            if (replaced_ || event < 2)
                return;
            replaced_ = true;
            QFile::remove(source);
            writeFrames(source, 1, qRgb(0, 255, 0));
        };
    }

    bool replaced_ = false;
};

// The colour of page k of a TIFF document, as libtiff reads it; nothing past the last page.
std::optional<QRgb> tiffPageColour(const QString &path, int k)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return {};
    std::optional<QRgb> colour;
    uint32_t pixel[20 * 10];
    if (TIFFSetDirectory(tiff, tdir_t(k)) && TIFFReadRGBAImage(tiff, 20, 10, pixel, 0))
        colour = qRgb(int(TIFFGetR(pixel[0])), int(TIFFGetG(pixel[0])), int(TIFFGetB(pixel[0])));
    TIFFClose(tiff);
    return colour;
}

} // namespace

TEST_F(MultiFrameSource, PerFileFramesComeFromTheFileAsItWasOpened)
{
    for (const char *name : {"animation.gif", "pages.tif"}) {
        SCOPED_TRACE(name);
        replaced_ = false;
        prompts_.events = 0;
        const QString source = in(QString::fromLatin1(name));
        writeFrames(source, kFrames);
        replaceSourceWhileItsFirstFrameIsRead(source);
        const TConvertReturnInfo result = engine_.ConvertImages(perFileJob({source}, TPngFormatInfo{}));
        EXPECT_EQ(result.Converted, 1);
        EXPECT_TRUE(replaced_);
        EXPECT_TRUE(prompts_.messages.isEmpty());
        EXPECT_TRUE(prompts_.failures.isEmpty()) << prompts_.failures.join(u'\n').toStdString();
        const QString title = ExtractFileTitle(source);
        for (int k = 0; k < kFrames; ++k) {
            SCOPED_TRACE(k);
            const QString output = out(k == 0 ? title + ".png" : QStringLiteral("%1(%2).png").arg(title).arg(k));
            const IndependentImage written = ReadWithImageMagick(output);
            ASSERT_TRUE(written.ok) << written.error.toStdString();
            EXPECT_EQ(written.pixels.pixel(0, 0), frameColour(k));
        }
        for (const QString &entry : FolderEntries(out(QString())))
            QFile::remove(out(entry));
    }
}

TEST_F(MultiFrameSource, DocumentPagesComeFromTheFileAsItWasOpened)
{
    const QString source = in(QStringLiteral("animation.gif"));
    writeFrames(source, kFrames);
    replaceSourceWhileItsFirstFrameIsRead(source);
    const TConvertReturnInfo result = engine_.ConvertImages(documentJob({source}, TTiffFormatInfo{}));
    EXPECT_EQ(result.Converted, 1);
    EXPECT_TRUE(replaced_);
    EXPECT_TRUE(prompts_.failures.isEmpty()) << prompts_.failures.join(u'\n').toStdString();
    const QString document = out(QStringLiteral("Album.tif"));
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(tiffPageColour(document, k), frameColour(k));
    }
    EXPECT_EQ(tiffPageColour(document, kFrames), std::nullopt);
}
