#include "TiffTestSupport.h"

#include "imaging/io/Codecs.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace {

// ImageMagick installs libtiff's process-wide handlers for its own reads; the tests' own libtiff
// handles report to their own quiet handlers so that the two never meet.
int quietHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

TiffFile OpenWithLibtiff(const QString &path)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TiffFile tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

QString RunTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray WriteTiff(const WorkImage &image)
{
    return WriteToMemory(TiffCodec(), image);
}

