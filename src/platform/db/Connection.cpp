#include "db/Connection.h"

#include "app/Exception.h"
#include "db/Statement.h"

#include <libpq-fe.h>
#include <poll.h>

namespace {
const char* sslModeKeyword(SslMode mode)
{
    switch (mode) {
    case SslMode::smDisable: return "disable";
    case SslMode::smAllow: return "allow";
    case SslMode::smPrefer: return "prefer";
    case SslMode::smRequire: return "require";
    }
    return "prefer";
}

// An idle link has nothing to read unless the server ended the session (a restart, say):
// reads what is there and tells whether libpq found the link closed.
bool closedWhileIdle(PGconn* link)
{
    pollfd ready{PQsocket(link), POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && PQconsumeInput(link) == 1) {
    }
    return PQstatus(link) != CONNECTION_OK;
}
}  // namespace

PgConnection::PgConnection(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

PgConnection::~PgConnection()
{
    disconnect();
}

// A setting that names where or as whom to connect ends the link it was made with.
template <typename T>
void PgConnection::changeSetting(T& setting, const T& value)
{
    if (value != setting) {
        disconnect();
        setting = value;
    }
}

void PgConnection::setServer(const QString& server) { changeSetting(server_, server); }
void PgConnection::setPort(int port) { changeSetting(port_, port); }
void PgConnection::setDatabase(const QString& database) { changeSetting(database_, database); }
void PgConnection::setUsername(const QString& username) { changeSetting(username_, username); }
void PgConnection::setPassword(const QString& password) { changeSetting(password_, password); }

void PgConnection::setSslMode(SslMode mode)
{
    // The mode applies from the next connect; an open link keeps the mode it was made with.
    sslMode_ = mode;
}

bool PgConnection::connected() const
{
    return link_ && PQstatus(link_) == CONNECTION_OK;
}

void PgConnection::disconnect()
{
    if (link_) {
        PQfinish(link_);
        link_ = nullptr;
    }
}

bool PgConnection::dropIfBroken()
{
    if (link_ && PQstatus(link_) != CONNECTION_OK) {
        disconnect();
        return true;
    }
    return false;
}

PGconn* PgConnection::handle()
{
    if (link_ && closedWhileIdle(link_))
        disconnect();
    if (connected())
        return link_;
    disconnect();

    const QByteArray host = server_.toUtf8();
    const QByteArray port = QByteArray::number(port_);
    const QByteArray dbname = database_.toUtf8();
    const QByteArray user = username_.toUtf8();
    const QByteArray password = password_.toUtf8();
    // An empty value is skipped by libpq: without a password its own password file applies.
    // A link that stops answering ends in an error within about 30 s: keepalive probes
    // from 10 s of silence on, and data or probes unanswered for 30 s drop it.
    const char* keywords[] = {"host", "port", "dbname", "user", "password", "sslmode",
                              "client_encoding", "application_name", "connect_timeout",
                              "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                              "tcp_user_timeout", nullptr};
    const char* values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(),
                            password.constData(), sslModeKeyword(sslMode_), "UTF8", "Balvisto", "15",
                            "1", "10", "5", "4", "30000", nullptr};
    PGconn* link = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(link) != CONNECTION_OK) {
        const QString message = linkMessage(link);
        PQfinish(link);
        throw EDatabaseError(message);
    }
    link_ = link;
    return link_;
}
