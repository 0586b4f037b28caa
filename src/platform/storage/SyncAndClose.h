#pragma once
#include "app/Exception.h"

#include <QString>

#include <functional>

// Ends a write through `fd`: the data flushed to the disk (fsync) and the descriptor closed,
// `fd` -1 afterwards. Either can be the first to report a failed write (a full disk, an
// I/O error): then the descriptor is closed all the same and what `failure` makes of the
// system's reason is thrown.
void syncAndClose(int& fd, const std::function<Exception(const QString& reason)>& failure);
