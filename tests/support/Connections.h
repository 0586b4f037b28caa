#pragma once
#include "db/Connection.h"

#include <memory>

// A connection to a database of the sandbox, with the account the program uses.
std::unique_ptr<PgConnection> sandboxConnection(const QString& database, SslMode mode = SslMode::smRequire);
