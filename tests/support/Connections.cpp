/*
 * Builds a connection named conTest to a sandbox database without opening it, taking host, port,
 * user and password from the sandbox's environment settings.
 */
#include "support/Connections.h"

#include "support/Sandbox.h"

std::unique_ptr<PgConnection> sandboxConnection(const QString& database, SslMode mode)
{
    auto connection = std::make_unique<PgConnection>(QStringLiteral("conTest"));
    connection->setServer(sandbox::host());
    connection->setPort(sandbox::port());
    connection->setDatabase(database);
    connection->setUsername(sandbox::user());
    connection->setPassword(sandbox::password());
    connection->setSslMode(mode);
    return connection;
}
