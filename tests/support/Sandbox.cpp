/*
 * Test access to a sandbox PostgreSQL server through libpq. Settings come from environment
 * variables. One connection per database opens on first use and is reused for the rest of the run.
 * Statements run with text parameters and return rows of strings. Scratch company databases are
 * created from a template and dropped at exit, and restartServer closes every connection before
 * running the sandbox script.
 */
#include "support/Sandbox.h"

#include "app/Exception.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

namespace sandbox {
namespace {

QString variable(const char* name)
{
    // A missing or empty variable ends the process through qFatal, so the getters below stop the
    // run rather than return an empty value.
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set. Run the tests through scripts/test, or start a sandbox with "
               "`bash scripts/pg-sandbox start DIR` and `source DIR/env` first.",
               name);
    return value;
}

class Links;
Links& links();

QString serverMessage(PGconn* link)
{
    return QString::fromUtf8(PQerrorMessage(link)).trimmed();
}

class Result {
public:
    // Owns a PGresult and clears it when it goes out of scope, also when run throws.
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return result_; }

private:
    PGresult* result_;
};

// Links are kept per database for the whole run. At exit the scratch databases are
// dropped and the links closed, before OpenSSL cleans up after itself: the exit handler
// is registered after the first connection, so it runs first.
class Links {
public:
    void shutdown()
    {
        // Each scratch database's own link is closed before the drop, and "with (force)" ends
        // other sessions on it. A failed drop only warns, so the other databases are still tried.
        for (const QString& database : std::as_const(scratch_)) {
            close(database);
            try {
                run(QStringLiteral("postgres"),
                    QStringLiteral("drop database if exists %1 with (force)").arg(identifier(database)), {});
            } catch (const Exception& e) {
                qWarning("scratch database %s left behind: %s", qPrintable(database), e.what());
            }
        }
        scratch_.clear();
        closeAll();
    }

    QList<QStringList> run(const QString& database, const QString& sql, const QStringList& params)
    {
        // Connects on first use of this database.
        PGconn* link = this->link(database);
        const QByteArray text = sql.toUtf8();
        QByteArrayList utf8;
        std::vector<const char*> values;
        for (const QString& param : params)
            utf8.append(param.toUtf8());
        for (int i = 0; i < params.size(); ++i)
            values.push_back(params[i].isNull() ? nullptr : utf8[i].constData());

        // Parameter types are left to the server to infer, and the results are requested in text
        // format.
        Result result(PQexecParams(link, text.constData(), int(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
            // The primary diagnostic is preferred; when the result has none, the connection's
            // error text is used.
            const QString message = primary ? QString::fromUtf8(primary) : serverMessage(link);
            // A link that went bad is dropped before throwing, so the next statement reconnects
            // instead of using it.
            dropIfBroken(database);
            throw EDatabaseError(message);
        }
        QList<QStringList> rows;
        const int columns = PQnfields(result.get());
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            QStringList cells;
            // NULL cells become null QStrings, so a test can tell them from empty text with
            // isNull.
            for (int column = 0; column < columns; ++column)
                cells.append(PQgetisnull(result.get(), row, column)
                                 ? QString()
                                 : QString::fromUtf8(PQgetvalue(result.get(), row, column)));
            rows.append(cells);
        }
        return rows;
    }

    PGconn* link(const QString& database)
    {
        // An open link is reused without checking its status; a broken one is only dropped by
        // dropIfBroken after a failing statement.
        if (PGconn* open = links_.value(database))
            return open;
        const QByteArray host = sandbox::host().toUtf8();
        const QByteArray port = QByteArray::number(sandbox::port());
        const QByteArray user = sandbox::user().toUtf8();
        const QByteArray password = sandbox::password().toUtf8();
        const QByteArray dbname = database.toUtf8();
        const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode",
                              "connect_timeout", "application_name", nullptr};
        // Uses SSL when the server offers it, waits at most 10 seconds to connect, and names the
        // session "test fixture" on the server.
        const char* values[] = {host.constData(), port.constData(), dbname.constData(),
                                user.constData(), password.constData(), "prefer", "10",
                                "test fixture", nullptr};
        PGconn* fresh = PQconnectdbParams(keys, values, 0);
        if (PQstatus(fresh) != CONNECTION_OK) {
            const QString message = serverMessage(fresh);
            PQfinish(fresh);
            throw EDatabaseError(QStringLiteral("sandbox: cannot connect to %1: %2").arg(database, message));
        }
        links_.insert(database, fresh);
        // The static's initializer runs only on the first successful connection, so the exit
        // handler is registered once.
        static const int registered = std::atexit([] { links().shutdown(); });
        Q_UNUSED(registered);
        return fresh;
    }

    // After a failure: a broken link is dropped so that the next call connects again.
    void dropIfBroken(const QString& database)
    {
        PGconn* open = links_.value(database);
        if (open && PQstatus(open) != CONNECTION_OK)
            close(database);
    }

    void close(const QString& database)
    {
        if (PGconn* open = links_.take(database))
            PQfinish(open);
    }

    void closeAll()
    {
        for (PGconn* open : std::as_const(links_))
            PQfinish(open);
        links_.clear();
    }

    QString identifier(const QString& name)
    {
        // Quoting goes through the postgres database's link, which is opened if needed, because
        // PQescapeIdentifier needs a connection.
        PGconn* any = link(QStringLiteral("postgres"));
        const QByteArray utf8 = name.toUtf8();
        char* quoted = PQescapeIdentifier(any, utf8.constData(), size_t(utf8.size()));
        const QString result = QString::fromUtf8(quoted);
        PQfreemem(quoted);
        return result;
    }

    void addScratch(const QString& database) { scratch_.append(database); }

private:
    QMap<QString, PGconn*> links_;
    QStringList scratch_;
};

Links& links()
{
    static Links instance;
    return instance;
}

}  // namespace

QString host() { return variable("BALVISTO_PGHOST"); }
// toInt gives 0 for a value that is not a number.
int port() { return variable("BALVISTO_PGPORT").toInt(); }
QString user() { return variable("BALVISTO_PGUSER"); }
QString password() { return variable("BALVISTO_PGPASSWORD"); }
QString directoryDatabase() { return variable("BALVISTO_DIRECTORY_DB"); }
QString demoDatabase() { return variable("BALVISTO_DEMO_DB"); }

DemoCompany hashedDemo()
{
    return {variable("BALVISTO_DEMO_COMPANY"), variable("BALVISTO_DEMO_DB"),
            variable("BALVISTO_DEMO_USER"), variable("BALVISTO_DEMO_PASSWORD")};
}

DemoCompany plainDemo()
{
    return {variable("BALVISTO_DEMO_PLAIN_COMPANY"), variable("BALVISTO_DEMO_PLAIN_DB"),
            variable("BALVISTO_DEMO_PLAIN_USER"), variable("BALVISTO_DEMO_PLAIN_PASSWORD")};
}

QString createCompanyDatabase()
{
    static int created = 0;
    // Name unique within the run: process id, a counter and four random hex digits, as in
    // scratch_4812_1_0a3f.
    const QString name = QStringLiteral("scratch_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++created)
                             .arg(QRandomGenerator::global()->generate() % 0x10000, 4, 16, QLatin1Char('0'));
    const QString templateName = variable("BALVISTO_COMPANY_TEMPLATE");
    // Both names are quoted as identifiers, and the statement runs on the postgres database's
    // link.
    execute(QStringLiteral("postgres"), QStringLiteral("create database %1 template %2")
                                            .arg(links().identifier(name), links().identifier(templateName)));
    // The name is recorded only once creation has succeeded, so a failed create leaves nothing to
    // drop at exit.
    links().addScratch(name);
    return name;
}

void execute(const QString& database, const QString& sql, const QStringList& params)
{
    links().run(database, sql, params);
}

QList<QStringList> query(const QString& database, const QString& sql, const QStringList& params)
{
    return links().run(database, sql, params);
}

void restartServer()
{
    // Every link is closed first, so later calls open fresh connections instead of ones the
    // restart has ended.
    links().closeAll();
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {variable("BALVISTO_SOURCE_DIR") + QStringLiteral("/scripts/pg-sandbox"),
                                          QStringLiteral("restart"), variable("BALVISTO_SANDBOX_DIR")});
    // Waits up to two minutes. A timeout, a crash or a nonzero exit code throws with the script's
    // merged output.
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw EDatabaseError(QStringLiteral("sandbox: the restart failed: %1")
                                 .arg(QString::fromUtf8(script.readAll()).trimmed()));
}

}  // namespace sandbox
