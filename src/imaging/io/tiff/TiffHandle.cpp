/*
 * Implements TiffHandle with libtiff client procedures over a TiffHandleState. Each procedure
 * receives the state pointer and works on the ByteSink when one is set, otherwise on the
 * QByteArray with its own read position. Error and warning handlers record into the same state:
 * every error is counted but only the first error and first warning are kept. open registers these
 * handlers and a memory cap before the client open, and close() compares error counts to catch
 * failures during the final flush.
 */
#include "imaging/io/tiff/TiffHandle.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

TiffHandleState &stateOf(thandle_t handle)
{
    // The handle libtiff passes back is the state pointer given to TIFFClientOpenExt.
    return *static_cast<TiffHandleState *>(handle);
}

tmsize_t readProc(thandle_t handle, void *buffer, tmsize_t size)
{
    TiffHandleState &state = stateOf(handle);
    if (state.sink)
        return state.sink->read(buffer, std::size_t(size));
    // A position at or past the end reads 0 bytes instead of failing.
    const qint64 available = std::max<qint64>(0, state.data->size() - state.position);
    const qint64 count = std::min<qint64>(available, size);
    if (count > 0)
        std::memcpy(buffer, state.data->constData() + state.position, std::size_t(count));
    state.position += count;
    return tmsize_t(count);
}

tmsize_t writeProc(thandle_t handle, void *buffer, tmsize_t size)
{
    TiffHandleState &state = stateOf(handle);
    // A reading handle has no sink, so writes are refused; -1 tells libtiff the write failed.
    if (!state.sink || size < 0 || !state.sink->write(buffer, std::size_t(size)))
        return -1;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    TiffHandleState &state = stateOf(handle);
    const qint64 current = state.sink ? state.sink->position() : state.position;
    const qint64 end = state.sink ? state.sink->size() : state.data->size();
    qint64 base = 0;
    // SEEK_SET keeps a base of 0.
    if (whence == SEEK_CUR)
        base = current;
    else if (whence == SEEK_END)
        base = end;
    // Offsets come from the file; a wrapped or negative one is refused, not followed.
    const qint64 target = base + qint64(offset);
    if (offset > toff_t(std::numeric_limits<qint64>::max() / 2) || target < 0)
        return toff_t(-1);
    if (state.sink) {
        if (!state.sink->seek(target))
            return toff_t(-1);
    } else {
        // The position may pass the end; readProc then returns 0 bytes.
        state.position = target;
    }
    return toff_t(target);
}

int closeProc(thandle_t)
{
    // Nothing to release: the data and the sink belong to the caller.
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    TiffHandleState &state = stateOf(handle);
    return toff_t(state.sink ? state.sink->size() : state.data->size());
}

// Reading maps the data so that libtiff reads strips in place instead of copying them.
int mapProc(thandle_t handle, void **base, toff_t *size)
{
    TiffHandleState &state = stateOf(handle);
    // A writing handle has no data to map; 0 makes libtiff use readProc.
    if (!state.data)
        return 0;
    *base = const_cast<char *>(state.data->constData());
    *size = toff_t(state.data->size());
    return 1;
}

void unmapProc(thandle_t, void *, toff_t) {}

QString formatMessage(const char *module, const char *format, va_list args)
{
    char text[512];
    // Messages longer than the buffer are cut to 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    QString message = QString::fromLocal8Bit(text);
    if (module && *module)
        message = QString::fromLocal8Bit(module) + QStringLiteral(": ") + message;
    return message;
}

int onError(TIFF *, void *user, const char *module, const char *format, va_list args)
{
    TiffHandleState &state = stateOf(user);
    // Every error is counted but only the first keeps its text, so firstError names the cause, not
    // a consequence.
    if (state.errorCount++ == 0)
        state.firstError = formatMessage(module, format, args);
    return 1;
}

int onWarning(TIFF *, void *user, const char *module, const char *format, va_list args)
{
    TiffHandleState &state = stateOf(user);
    if (state.firstWarning.isEmpty())
        state.firstWarning = formatMessage(module, format, args);
    return 1;
}

} // namespace

TiffHandle TiffHandle::openForReading(const QByteArray &data)
{
    TiffHandle handle;
    // The state must be filled before open, as the procedures use it during TIFFClientOpenExt.
    handle.state_->data = &data;
    handle.open("r");
    return handle;
}

TiffHandle TiffHandle::openForWriting(ByteSink &sink)
{
    TiffHandle handle;
    handle.state_->sink = &sink;
    handle.open("w");
    return handle;
}

void TiffHandle::open(const char *mode)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, state_.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, state_.get());
    // No single buffer larger than the biggest image we accept (4 bytes a pixel) plus slack:
    // a corrupt tag cannot make libtiff allocate more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 31);
    // When libtiff refuses the data, tiff_ stays null.
    tiff_ = TIFFClientOpenExt("memory", mode, state_.get(), readProc, writeProc, seekProc, closeProc, sizeProc,
                              mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
}

TiffHandle::~TiffHandle()
{
    // Closes a handle that close() did not already close.
    if (tiff_)
        TIFFClose(tiff_);
}

bool TiffHandle::close()
{
    if (!tiff_)
        return false;
    // Errors raised while TIFFClose flushes show up as a rise in the count.
    const int before = state_->errorCount;
    TIFFClose(tiff_);
    // Cleared so the destructor does not close again; a second close() returns false.
    tiff_ = nullptr;
    return state_->errorCount == before;
}

void TiffHandle::clearMessages()
{
    // The count is reset too, so a later close() compares only against errors that come after
    // this.
    state_->errorCount = 0;
    state_->firstError.clear();
    state_->firstWarning.clear();
}

QString TiffHandle::firstError(const QString &fallback) const
{
    return state_->firstError.isEmpty() ? fallback : state_->firstError;
}
