// The sign-in's five queries and the month's two through a relay that holds each way's
// bytes for half a round trip, run by the program's queries against bare PQexecParams of
// the same statements with the same values over the same connections.
#include "BenchArrivals.h"

#include "app/Exception.h"
#include "db/Connection.h"
#include "db/DateTime.h"
#include "db/NamedParameters.h"
#include "db/PgQuery.h"
#include "shell/FormSet.h"
#include "common/u_dmCon.h"
#include "shell/u_frmLogin.h"
#include "declaration/u_fIntrastat.h"
#include "support/LinkRelay.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// One row group of the report: queries that are timed together, one after another, in the order
// listed.
struct Work {
    const char* name;
    std::vector<PgQuery*> queries;
};

// The same statement as the query's, with its parameters' values, by bare libpq.
void runBare(PgQuery& query)
{
    // The server form lists parameter names in placeholder order, so looking values up by name in
    // that order lines each one up with its position.
    const ServerSql serverSql = toServerSql(query.sqlText());
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<Oid> types;
    for (const QString& name : serverSql.names) {
        const Param& p = query.paramByName(name);
        texts.push_back(p.serverText());
        types.push_back(p.typeOid());
    }
    // Pointers are taken only once texts has stopped growing. A null text becomes a null pointer,
    // which libpq sends as SQL NULL.
    for (const QByteArray& text : texts)
        values.push_back(text.isNull() ? nullptr : text.constData());
    const QByteArray sql = serverSql.text.toUtf8();
    // Null lengths and formats send every value as text, and the final 0 asks for text results.
    // The call blocks until the whole result has arrived.
    PGresult* result = PQexecParams(query.connection()->handle(), sql.constData(), int(values.size()), types.data(),
                                    values.data(), nullptr, nullptr, 0);
    // Only a row-returning result counts as success; the result is freed before throwing, so
    // nothing leaks on failure.
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    if (!ok)
        throw Exception(query.name() + QStringLiteral(": the bare statement failed"));
}

// Closing first makes open send the statement again instead of keeping the rows already fetched.
void runLayer(PgQuery& query)
{
    query.close();
    query.open();
}

struct Measure {
    double seconds = 0;
    int roundTrips = 0;
};

// Best time of `rounds`; the round trips of the best round, counted a round trip and more
// after the last query returned, so that anything sent after it would count too.
template <typename Run>
Measure measure(const Work& work, LinkRelay& relay, int rttMs, int rounds, Run run)
{
    // The 1e9-second start guarantees that the first round replaces it.
    Measure best{1e9, 0};
    for (int round = 0; round < rounds; ++round) {
        // The connections are open before the clock starts.
        for (PgQuery* q : work.queries)
            q->connection()->handle();
        // Reset before the clock starts, so the count covers only this round's queries.
        relay.resetRoundTrips();
        const auto start = Clock::now();
        for (PgQuery* q : work.queries)
            run(*q);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Waiting a round trip plus 50 ms lets late traffic pass the relay before it is counted.
        // The wait lies outside the timed span.
        std::this_thread::sleep_for(std::chrono::milliseconds(rttMs + 50));
        // A round that only ties the best keeps the earlier one's round-trip count.
        if (seconds < best.seconds)
            best = Measure{seconds, relay.roundTrips()};
    }
    return best;
}

// handle() opens the connection on the new port now, so connecting is not timed later.
void pointAt(PgConnection* connection, int port)
{
    connection->setPort(port);
    connection->handle();
}
}  // namespace

int main(int argc, char** argv)
{
    // An empty temporary home keeps the user's own configuration away from the forms. It must be
    // set before QApplication exists.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    QApplication app(argc, argv);
    try {
        // Each step sets up the forms, and with them dmCon, frmLogin and fIntrastat, which are
        // used below.
        for (const auto& step : formSet())
            step();
        const QString host = bench::environment("BALVISTO_PGHOST");
        const int port = bench::environment("BALVISTO_PGPORT").toInt();
        const QString company = bench::environment("BALVISTO_DEMO_COMPANY");
        const QString user = bench::environment("BALVISTO_DEMO_USER");
        // Both connections get the server and credentials; only conVyk gets a database and
        // required TLS.
        for (PgConnection* c : {dmCon->conVykMob, dmCon->conVyk}) {
            c->setServer(host);
            c->setUsername(bench::environment("BALVISTO_PGUSER"));
            c->setPassword(bench::environment("BALVISTO_PGPASSWORD"));
        }
        dmCon->conVyk->setDatabase(bench::environment("BALVISTO_DEMO_DB"));
        dmCon->conVyk->setSslMode(SslMode::smRequire);

        // The values a sign-in to the demo company sends; the stored password hash is the one typed.
        frmLogin->dsVykMobil->paramByName(QStringLiteral("pNumeFirma")).setAsString(company);
        dmCon->dsEmitent->paramByName(QStringLiteral("pEmitent")).setAsString(user);
        dmCon->dsAplicatieMob->paramByName(QStringLiteral("pAplicatieMob")).setAsString(QStringLiteral("Balvisto"));
        dmCon->dsAplicatieMobEmitent->paramByName(QStringLiteral("pEmitent")).setAsString(user);
        dmCon->dsAplicatieMobEmitent->paramByName(QStringLiteral("pAplicatieMob")).setAsString(QStringLiteral("Balvisto"));
        // The month is fixed, so both rows of the report always cover the same range.
        const QDate month(2026, 7, 1);
        for (PgQuery* q : {fIntrastat->dsIntrastatCum, fIntrastat->dsIntrastatDet}) {
            q->paramByName(QStringLiteral("pDataIncep")).setAsDateTime(startOfTheMonth(month));
            q->paramByName(QStringLiteral("pDataSf")).setAsDateTime(endOfTheMonth(month));
        }
        const std::vector<Work> works{
            {"sign-in (directory, user, application, grant, eu)",
             {frmLogin->dsVykMobil, dmCon->dsEmitent, dmCon->dsAplicatieMob, dmCon->dsAplicatieMobEmitent, dmCon->dsEu}},
            {"the month's two queries (July 2026, demo company)", {fIntrastat->dsIntrastatCum, fIntrastat->dsIntrastatDet}},
        };
        // The password the demo user typed, as the sign-in sends it.
        {
            // The stored hash is read over the direct port, before any relay exists.
            dmCon->conVyk->setPort(port);
            PgQuery stored(QStringLiteral("dsStored"));
            stored.setConnection(dmCon->conVyk);
            stored.setSQL({"select operator_parola from emitent where emitent = :pEmitent"});
            stored.addField({QStringLiteral("operator_parola"), DataType::WideString, 256});
            stored.paramByName(QStringLiteral("pEmitent")).setAsString(user);
            stored.open();
            // Passing the stored hash as pP makes dsEmitent match the way it does at sign-in.
            dmCon->dsEmitent->paramByName(QStringLiteral("pP")).setAsString(stored.fieldByName("operator_parola").asString());
        }

        std::printf("| round trip | work | bare PQexecParams | program's queries | ratio | round trips, bare | round trips, program |\n");
        std::printf("|---:|---|---:|---:|---:|---:|---:|\n");
        // The relay delays each direction by half the round trip: at 50 the bytes wait 25 ms each
        // way.
        for (int rtt : {0, 10, 50}) {
            LinkRelay relay(host, port, rtt / 2);
            // Both connections are reopened through this round trip's relay.
            pointAt(dmCon->conVykMob, relay.port());
            pointAt(dmCon->conVyk, relay.port());
            const int rounds = 20;
            for (const Work& work : works) {
                // A warm-up run through the program's queries; an empty result here would time
                // nothing meaningful, so it stops the run.
                for (PgQuery* q : work.queries)
                    runLayer(*q);
                for (PgQuery* q : work.queries) {
                    if (q->recordCount() == 0)
                        throw Exception(q->name() + QStringLiteral(": no rows in the demo company"));
                }
                // Both ways run the same number of rounds over the same connections, with bare
                // going first.
                const Measure bare = measure(work, relay, rtt, rounds, runBare);
                const Measure layer = measure(work, relay, rtt, rounds, runLayer);
                // The ratio is program over bare: for example, 60 ms against 40 ms prints 1.50.
                std::printf("| %d ms | %s | %.1f ms | %.1f ms | %.2f | %d | %d |\n", rtt, work.name,
                            bare.seconds * 1000, layer.seconds * 1000, layer.seconds / bare.seconds, bare.roundTrips,
                            layer.roundTrips);
                std::fflush(stdout);
            }
        }
    } catch (const Exception& error) {
        // Only Exception is caught: its message goes to stderr and the exit code is 1.
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
