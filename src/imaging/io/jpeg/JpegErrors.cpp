/*
 * Routes libjpeg's error callbacks into a JpegErrorManager. A fatal error formats its text into
 * message and longjmps back to the setjmp in RunGuarded. Warnings are counted, only the first
 * one's text is kept, and nothing is printed. InstallJpegErrorManager must run before the codec
 * object is created.
 */
#include "imaging/io/jpeg/JpegErrors.h"

#include <cstring>

namespace {

[[noreturn]] void exitWithError(j_common_ptr cinfo)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    cinfo->err->format_message(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level)
{
    // Only negative levels, libjpeg's warnings, are recorded; levels 0 and above are trace output.
    if (level >= 0)
        return; // trace messages
    auto *manager = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    if (manager->warnings == 0)
        cinfo->err->format_message(cinfo, manager->firstWarning);
    ++manager->warnings;
    ++cinfo->err->num_warnings;
}

void outputNothing(j_common_ptr) {}

} // namespace

jpeg_error_mgr *InstallJpegErrorManager(JpegErrorManager &manager)
{
    // Zeroing starts the warning count at 0 and leaves both text buffers as empty strings.
    std::memset(&manager, 0, sizeof manager);
    jpeg_error_mgr *err = jpeg_std_error(&manager.pub);
    err->error_exit = exitWithError;
    err->emit_message = emitMessage;
    err->output_message = outputNothing;
    return err;
}

QString JpegErrorMessage(const JpegErrorManager &manager)
{
    return QString::fromLatin1(manager.message);
}

QString JpegWarningMessage(const JpegErrorManager &manager)
{
    return QString::fromLatin1(manager.firstWarning);
}
