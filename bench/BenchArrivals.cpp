/*
 * Builds and describes the benchmark's PostgreSQL table of generated arrival lines, and hands the
 * benchmark the connections, query and grid columns that read it. Connection settings come from
 * the BALVISTO_PG* environment variables. ensureTable creates the database when a probe connection
 * fails and rebuilds the table only when its row count differs from the one asked for. kSpecs
 * drives the table's columns, the query's fields, the grid columns and columnIndex alike, so all
 * of them share one column order.
 */
#include "BenchArrivals.h"

#include "app/Exception.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "grid/GridTableView.h"
#include "grid/GridViewController.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

namespace bench {

// Throws when the variable is unset or empty, so a missing setting stops the run instead of
// producing an empty connection value.
QString environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw Exception(QStringLiteral("%1 is not set: run scripts/bench, or source a sandbox's env file").arg(QLatin1String(name)));
    return QString::fromUtf8(value);
}

namespace {

// `value` is an SQL expression over the series number g; ensureTable casts its result to
// `sqlType`, so a bare literal such as "1" still gets the column's type.
struct ColumnSpec {
    const char* name;
    const char* sqlType;
    DataType type;
    const char* value;  // of g, the row number
};

// The detailed arrival lines' columns, in their order.
const ColumnSpec kSpecs[kColumns] = {
    {"data_doc", "date", DataType::Date, "date '2025-01-01' + (g % 365)"},
    {"tip_doc", "varchar(7)", DataType::WideString, "(array['NIR','FACT','AVIZ','DVI'])[1 + g % 4]"},
    {"nr_doc", "varchar(15)", DataType::WideString, "'D' || (g / 7)"},
    {"partener", "varchar(100)", DataType::WideString, "'Partener ' || (g % 5003) || ' SRL'"},
    {"moneda", "varchar(3)", DataType::WideString, "(array['EUR','USD','RON'])[1 + g % 3]"},
    {"curs", "double precision", DataType::Float, "4.9 + (g % 997) / 10000.0"},
    {"delivery_terms_code", "varchar(25)", DataType::WideString, "(array['EXW','FCA','DAP','DDP','CIF'])[1 + g % 5]"},
    {"mode_of_transport_code", "varchar(20)", DataType::WideString, "(1 + g % 9)::text"},
    {"nature_of_transaction_a_code", "varchar(50)", DataType::WideString, "(1 + g % 9)::text"},
    {"nature_of_transaction_b_code", "varchar(50)", DataType::WideString, "(1 + g % 5)::text"},
    {"tara_partener", "varchar(3)", DataType::WideString, "(array['DE','IT','FR','HU','PL','AT','NL'])[1 + g % 7]"},
    {"articol", "varchar(200)", DataType::WideString,
     "'Articol ' || (g % 20011) || (array[' ambalat', ' vrac', ' Set Mare', ' cutie 12 buc'])[1 + g % 4]"},
    {"um", "varchar(5)", DataType::WideString, "(array['BUC','KG','L','SET'])[1 + g % 4]"},
    {"cant", "double precision", DataType::Float, "1 + (g % 1000)"},
    {"val_mon", "double precision", DataType::Float, "((g::bigint * 7919) % 1000000) / 100.0"},
    {"val_lei", "double precision", DataType::Float, "((g::bigint * 7919) % 1000000) / 20.0"},
    {"tara_origine", "varchar(3)", DataType::WideString, "(array['DE','CN','IT','TR'])[1 + g % 4]"},
    {"cod_nc_8", "text", DataType::WideMemo, "lpad(((g::bigint * 104729) % 100000000)::text, 8, '0')"},
    {"greutate_neta", "double precision", DataType::Float, "(g % 5000) / 100.0"},
    {"greutate_bruta", "double precision", DataType::Float, "(g % 5000) / 90.0"},
    {"capacitate_litri", "double precision", DataType::Float, "case when g % 4 = 2 then (g % 50) / 10.0 end"},
    {"su", "text", DataType::WideMemo, "(array['p/st', '-', 'l'])[1 + g % 3]"},
    {"greutate_unitara_intrastat", "double precision", DataType::Float, "(g % 5000) / 100.0"},
    {"cant_su", "double precision", DataType::Float, "case when g % 3 = 1 then null else 1 end"},
    {"um_articol", "varchar(5)", DataType::WideString, "(array['BUC','KG','L','SET'])[1 + g % 4]"},
    {"um_coresp_articol", "varchar(5)", DataType::WideString, "case when g % 2 = 0 then 'KG' end"},
    {"um_coresp2_articol", "varchar(5)", DataType::WideString, "case when g % 5 = 0 then 'L' end"},
    {"coef_um_coresp", "double precision", DataType::Float, "case when g % 2 = 0 then 0.5 end"},
    {"coef_um_coresp2", "double precision", DataType::Float, "case when g % 5 = 0 then 0.75 end"},
    {"coef_transf", "double precision", DataType::Float, "1"},
    {"pret_unitar", "double precision", DataType::Float, "((g::bigint * 7919) % 1000000) / 100.0 / (1 + g % 1000)"},
    {"greutate_intrastat", "double precision", DataType::Float, "(1 + g % 1000) * (g % 5000) / 100.0"},
    {"val_intrastat_su", "double precision", DataType::Float, "((g::bigint * 7919) % 1000000) / 20.0 / (1 + g % 1000)"},
    {"net_mass", "double precision", DataType::Float, "round((1 + g % 1000) * (g % 5000) / 100.0)"},
    {"qty_in_sppl_units", "double precision", DataType::Float, "case when g % 3 = 1 then null else 1 + g % 1000 end"},
};

// Each value is quoted, with backslashes doubled before quotes are escaped. Escaping quotes first
// would double the backslash just added: a'b must become 'a\'b'. SSL is always required.
QByteArray connectionTo(const QString& database)
{
    const auto quoted = [](const QString& v) { return "'" + v.toUtf8().replace("\\", "\\\\").replace("'", "\\'") + "'"; };
    return "host=" + quoted(environment("BALVISTO_PGHOST")) + " port=" + quoted(environment("BALVISTO_PGPORT"))
         + " user=" + quoted(environment("BALVISTO_PGUSER")) + " password=" + quoted(environment("BALVISTO_PGPASSWORD"))
         + " dbname=" + quoted(database) + " sslmode=require";
}

// Runs statements on a database; the benchmark's own set-up, no user values involved.
void run(const QString& database, const QList<QByteArray>& statements)
{
    // Opens a connection of its own for each call and runs the statements in order. It stops at
    // the first failing one, after closing the link; the statements before it have already run.
    PGconn* link = PQconnectdb(connectionTo(database).constData());
    if (PQstatus(link) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(link));
        PQfinish(link);
        throw Exception(message);
    }
    for (const QByteArray& sql : statements) {
        PGresult* result = PQexec(link, sql.constData());
        // PGRES_TUPLES_OK is accepted as well, because a statement that returns rows is not a
        // failure.
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        // The message is copied before PQclear frees the result it points into.
        const QString message = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        if (!ok) {
            PQfinish(link);
            throw Exception(message);
        }
    }
    PQfinish(link);
}

// The connection is not checked. Any result other than rows, such as a missing table or no
// connection, gives -1, which never equals a requested row count of zero or more, so ensureTable
// rebuilds.
long long countRows()
{
    PGconn* link = PQconnectdb(connectionString().constData());
    PGresult* result = PQexec(link, "select count(*) from bench_arrivals");
    const long long rows = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    PQfinish(link);
    return rows;
}

}  // namespace

QString databaseName()
{
    return QStringLiteral("balvisto_bench");
}

QByteArray connectionString()
{
    return connectionTo(databaseName());
}

void ensureTable(int rows)
{
    // A failed connection to the benchmark database is taken to mean that it does not exist. It is
    // then created from the directory database, since a database cannot be created while connected
    // to it.
    PGconn* probe = PQconnectdb(connectionString().constData());
    const bool exists = PQstatus(probe) == CONNECTION_OK;
    PQfinish(probe);
    if (!exists)
        run(environment("BALVISTO_DIRECTORY_DB"), {"create database " + databaseName().toUtf8()});
    // An existing table with exactly the requested number of rows is reused as it stands.
    if (countRows() == rows)
        return;
    QByteArray columns, values;
    for (const ColumnSpec& c : kSpecs) {
        // For the first spec this adds "data_doc date" to the column list and "(date '2025-01-01'
        // + (g % 365))::date" to the select list.
        columns += QByteArray(columns.isEmpty() ? "" : ", ") + c.name + " " + c.sqlType;
        values += QByteArray(values.isEmpty() ? "" : ", ") + "(" + c.value + ")::" + c.sqlType;
    }
    // generate_series(0, rows - 1) yields one g per row: for 1,000,000 rows, g runs from 0 to
    // 999999. vacuum analyze gives the planner statistics for the fresh table.
    run(databaseName(), {"drop table if exists bench_arrivals",
                         "create table bench_arrivals (" + columns + ")",
                         "insert into bench_arrivals select " + values + " from generate_series(0, "
                             + QByteArray::number(rows - 1) + ") g",
                         "vacuum analyze bench_arrivals"});
}

std::unique_ptr<PgConnection> connection()
{
    // Carries the same host, port, user, password, database and SSL mode as connectionString, but
    // as a PgConnection; nothing here opens it.
    auto c = std::make_unique<PgConnection>(QStringLiteral("conBench"));
    c->setServer(environment("BALVISTO_PGHOST"));
    c->setPort(environment("BALVISTO_PGPORT").toInt());
    c->setDatabase(databaseName());
    c->setUsername(environment("BALVISTO_PGUSER"));
    c->setPassword(environment("BALVISTO_PGPASSWORD"));
    c->setSslMode(SslMode::smRequire);
    return c;
}

std::unique_ptr<PgQuery> arrivalsQuery(PgConnection* connection, int limit)
{
    auto q = std::make_unique<PgQuery>(QStringLiteral("dsArrivals"));
    q->setConnection(connection);
    // A limit of zero or less selects the whole table.
    q->setSQL({limit > 0 ? QStringLiteral("select * from bench_arrivals limit %1").arg(limit)
                         : QStringLiteral("select * from bench_arrivals")});
    // Fields are added in kSpecs order, which matches the column order of select *, because the
    // table was created from the same list.
    for (const ColumnSpec& c : kSpecs)
        q->addField({QString::fromLatin1(c.name), c.type});
    q->setReadOnly(true);
    return q;
}

void addColumns(GridViewController& controller)
{
    for (const ColumnSpec& c : kSpecs)
        controller.addColumn({QStringLiteral("cxGridDBTableView1") + c.name, QString::fromLatin1(c.name), QString(), 0});
}

void addColumns(GridTableView& view)
{
    for (const ColumnSpec& c : kSpecs)
        view.addColumn({QStringLiteral("cxGridDBTableView1") + c.name, QString::fromLatin1(c.name), QString(), 0});
}

int columnIndex(const char* name)
{
    // Linear search by name; the index returned is the field's position in the query and the grid.
    // An unknown name gives -1.
    for (int i = 0; i < kColumns; ++i) {
        if (std::strcmp(kSpecs[i].name, name) == 0)
            return i;
    }
    return -1;
}

}  // namespace bench
