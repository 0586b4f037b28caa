/*
 * Lowers the process's soft file-size limit while the object lives; the destructor restores the
 * previous limits only if they were changed.
 */
#include "support/FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &previous_) != 0)
        return;
    rlimit limit = previous_;
    // The new soft limit is capped at the hard limit unless that is infinite: bytes 4096 under a
    // hard limit of 1024 gives 1024.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max ? bytes : limit.rlim_max;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (set_)
        setrlimit(RLIMIT_FSIZE, &previous_);
}
