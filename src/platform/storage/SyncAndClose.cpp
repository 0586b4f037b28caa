/*
 * Flushes a descriptor and closes it, then throws the failure's exception carrying the first
 * error's text.
 */
#include "storage/SyncAndClose.h"

#include "storage/SystemError.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

void syncAndClose(int& fd, const std::function<Exception(const QString& reason)>& failure)
{
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(std::exchange(fd, -1)) == 0 ? 0 : errno;
    if (synced != 0 || closed != 0)
        throw failure(systemErrorText(synced != 0 ? synced : closed));
}
