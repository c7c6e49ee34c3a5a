#pragma once

#include "imaging/io/ByteSink.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>

#include <tiffio.h>

// What a TiffHandle's input/output procedures and message handlers work on.
struct TiffHandleState {
    const QByteArray *data = nullptr; // reading
    ByteSink *sink = nullptr;         // writing
    qint64 position = 0;              // reading
    int errorCount = 0;
    QString firstError;
    QString firstWarning;
};

// A libtiff handle over bytes held in memory (reading) or over a ByteSink (writing). libtiff's
// errors and warnings are kept per handle instead of being printed, so that a codec can name the
// reason of a failure and several files can be handled at once on different threads.
class TiffHandle {
public:
    // tiff() is null when libtiff does not take the data. The data must outlive the handle.
    static TiffHandle openForReading(const QByteArray &data);
    static TiffHandle openForWriting(ByteSink &sink);

    TiffHandle(TiffHandle &&other) noexcept : state_(std::move(other.state_)), tiff_(std::exchange(other.tiff_, nullptr)) {}
    TiffHandle(const TiffHandle &) = delete;
    TiffHandle &operator=(const TiffHandle &) = delete;
    ~TiffHandle();

    TIFF *tiff() const { return tiff_; }
    // Closes the file; a writing handle flushes its last directory first. False when libtiff
    // reported an error meanwhile.
    bool close();

    int errorCount() const { return state_->errorCount; }
    // The first error libtiff reported, or fallback when there was none.
    QString firstError(const QString &fallback) const;
    QString firstWarning() const { return state_->firstWarning; }
    // Forgets the errors and warnings reported so far, so that the next ones name what follows.
    void clearMessages();

private:
    TiffHandle() : state_(std::make_unique<TiffHandleState>()) {}
    void open(const char *mode);

    std::unique_ptr<TiffHandleState> state_;
    TIFF *tiff_ = nullptr;
};
