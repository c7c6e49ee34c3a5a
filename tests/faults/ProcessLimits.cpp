/*
 * Scoped changes to this process for fault tests: each constructor saves what it alters and its
 * destructor puts it back.
 */
#include "ProcessLimits.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

UnprivilegedScope::UnprivilegedScope()
{
    if (geteuid() != 0)
        return;
    // The group goes first, because once the effective user is no longer root, setegid would be
    // refused.
    dropped_ = setegid(kUser) == 0 && seteuid(kUser) == 0;
}

UnprivilegedScope::~UnprivilegedScope()
{
    if (!dropped_)
        return;
    if (seteuid(0) != 0 || setegid(0) != 0)
        std::abort(); // the rest of the run would test the wrong thing
}
