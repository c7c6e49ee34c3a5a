#pragma once

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <QString>

#include <csetjmp>

// libjpeg reports fatal errors through error_exit, which must not return. Ours jumps back to
// RunGuarded; the calls inside a guarded block therefore keep no C++ objects with destructors
// alive, so the jump never skips one. Warnings (corrupt or truncated data) are counted, not
// printed, so a reader can deliver what decoded and say why it is incomplete.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
    int warnings;
};

// Points the codec object's error handling at manager; call before jpeg_create_*.
jpeg_error_mgr *InstallJpegErrorManager(JpegErrorManager &manager);

QString JpegErrorMessage(const JpegErrorManager &manager);
QString JpegWarningMessage(const JpegErrorManager &manager);

// Runs block, a callable that makes libjpeg calls; false when libjpeg raised a fatal error, whose
// text is then in manager.message.
template <typename Block>
bool RunGuarded(JpegErrorManager &manager, Block &&block)
{
    if (setjmp(manager.jump))
        return false;
    block();
    return true;
}
