#pragma once
#include <QObject>
#include <QString>

typedef struct pg_conn PGconn;

enum class SslMode { smDisable, smAllow, smPrefer, smRequire };

// A PostgreSQL connection with its stored settings. It connects on first use, drops its
// link when server, port or database change, and connects again on the next use after
// the link broke.
class PgConnection : public QObject {
    Q_OBJECT
public:
    explicit PgConnection(const QString& name, QObject* parent = nullptr);
    ~PgConnection() override;

    QString name() const { return objectName(); }

    QString server() const { return server_; }
    int port() const { return port_; }
    QString database() const { return database_; }
    SslMode sslMode() const { return sslMode_; }

    void setServer(const QString& server);
    void setPort(int port);
    void setDatabase(const QString& database);
    void setUsername(const QString& username);
    void setPassword(const QString& password);
    void setSslMode(SslMode mode);

    bool connected() const;
    void disconnect();

    // The live link, connecting first when there is none or when the server ended the
    // session while the link was idle (a restart, say); throws EDatabaseError with
    // libpq's message when the server cannot be reached or refuses the account. Every
    // use reads its replies to the end, so the next use finds the link idle.
    PGconn* handle();
    // Call after a statement failed: drops a link that libpq reports broken, so that
    // the next use connects again. Returns whether it did.
    bool dropIfBroken();

private:
    template <typename T>
    void changeSetting(T& setting, const T& value);

    QString server_;
    int port_ = 5432;
    QString database_;
    QString username_;
    QString password_;
    SslMode sslMode_ = SslMode::smPrefer;
    PGconn* link_ = nullptr;
};
