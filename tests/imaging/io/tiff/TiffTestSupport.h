#pragma once

#include "imaging/io/ImageCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <tiffio.h>

#include <functional>
#include <memory>

// libtiff opened on a file independently of our codec, to check what the writer stored.
struct TiffFileCloser {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffFileCloser>;
TiffFile OpenWithLibtiff(const QString &path);

// Runs a command-line tool; returns its standard output, or an empty string when it failed.
QString RunTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr);

// Writes a TIFF with our codec and returns its bytes; fails the test when the write fails.
QByteArray WriteTiff(const WorkImage &image);

// A context whose callback asks to stop once the operation reports percent done.
struct AbortingContext {
    explicit AbortingContext(int percent)
        : context([this, percent](int done) {
              if (done >= percent)
                  context.abort();
          })
    {
    }
    IOContext context;
};
