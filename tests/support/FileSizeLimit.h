#pragma once
#include <sys/resource.h>

// While it lives, no file of this process grows beyond `bytes` (RLIMIT_FSIZE): a full disk
// for this process alone, with no small filesystem to mount. Where SIGXFSZ is ignored, as
// the application does, a write beyond it fails with EFBIG; else the signal ends the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False where the system refused the limit.
    bool isSet() const { return set_; }

private:
    rlimit previous_{};
    bool set_ = false;
};
