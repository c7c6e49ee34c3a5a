#pragma once

#include <sys/resource.h>
#include <sys/types.h>

// A file-size limit on this process for the lifetime of the object, as a full disk would end a
// write: writes beyond it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Runs as an unprivileged user for the lifetime of the object when the tests run as root, so that
// file permissions apply; does nothing otherwise.
class UnprivilegedScope {
public:
    static constexpr uid_t kUser = 65534; // nobody

    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;

private:
    bool dropped_ = false;
};
