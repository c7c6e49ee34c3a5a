// Every file of the shared corpus through velmoz-batch, to PNG and to JPEG: valid files convert,
// broken ones are reported and give a failing exit status (or, where a reader salvages part of
// the picture, are converted with a warning), and no file crashes, hangs or leaves a partial
// output behind.
#include "BatchProcess.h"

#include "support/CorpusManifest.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <string_view>

#include <QImageReader>
#include <QTemporaryDir>

namespace {

// JPEG stores at most 65535 pixels a side.
constexpr int kLargestJpegSide = 65535;

// A whole picture by an independent reader: ImageMagick, or, for pictures beyond the 16000
// pixels a side Debian's ImageMagick policy allows, Qt's own PNG and JPEG readers.
bool isWholePicture(const QString &path, QString &error)
{
    const IndependentImage image = ReadWithImageMagick(path);
    if (image.ok)
        return true;
    QImageReader reader(path);
    reader.setAllocationLimit(0);
    const QImage pixels = reader.read();
    error = image.error + QStringLiteral("; Qt: ") + reader.errorString();
    return !pixels.isNull() && qMax(pixels.width(), pixels.height()) > 16000;
}

class CorpusSweep : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(CorpusSweep, ConvertsOrReportsTheFile)
{
    const CorpusEntry &entry = GetParam();
    const QString source = CorpusPath(entry.path);
    const bool unreadable = UnreadableCorpusFiles().count(entry.path) > 0;
    const bool broken = entry.expect == u"invalid" && !SoundCorpusFilesMarkedInvalid().count(entry.path);

    for (const char *format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        QTemporaryDir out;
        const BatchProcessResult run =
            RunBatchProcess({QStringLiteral("-q"), QStringLiteral("-f"), QLatin1String(format), QStringLiteral("-o"),
                             out.path(), source});
        ASSERT_TRUE(run.finished) << "no result within the time limit";
        ASSERT_FALSE(run.crashed) << run.err.toStdString();

        // Whatever came out is a whole picture: nothing partial, nothing temporary.
        const QStringList outputs = FolderEntries(out.path());
        for (const QString &name : outputs) {
            QString error;
            EXPECT_TRUE(isWholePicture(out.path() + u'/' + name, error)) << name.toStdString() << ": " << error.toStdString();
        }

        const bool tooLargeForJpeg = format == std::string_view("jpg") && (entry.identifySize.width() > kLargestJpegSide ||
                                                                          entry.identifySize.height() > kLargestJpegSide);
        if (tooLargeForJpeg) {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(outputs.isEmpty());
        } else if (entry.expect == u"valid" && !unreadable) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_FALSE(outputs.isEmpty());
        } else if (broken || unreadable) {
            const bool rejected = run.exitCode != 0 && outputs.isEmpty() && run.err.contains(source);
            const bool salvaged = run.exitCode == 0 && !outputs.isEmpty() && run.err.contains(source);
            EXPECT_TRUE(rejected || salvaged) << "exit " << run.exitCode << ", " << outputs.size()
                                              << " output(s), messages: " << run.err.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusSweep, ::testing::ValuesIn(ReadCorpusManifest()),
                         [](const auto &info) { return CorpusTestName(info.param); });

} // namespace
