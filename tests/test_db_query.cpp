/*
 * Runs PgQuery against a live sandbox server and checks how declared fields bind to result
 * columns, how every column kind converts, that parameters travel as values, and how queries
 * recover after failed statements, lost links and restarts. initTestCase creates a company
 * database and the shared connection before any slot runs. Each slot then builds queries through
 * query or series, opens or refreshes them, and reads EDatabaseError messages through openError or
 * refreshError. Many slots end with verifyUsable to prove the link still answers and no session of
 * the program is left mid-transaction. LinkRelay sits between a second connection and the server
 * so the link can be cut part way through.
 */
#include "app/Exception.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "db/Statement.h"
#include "support/Connections.h"
#include "support/LinkRelay.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

// Opening queries against a real server: binding persistent fields, values of every kind,
// parameters as server-side values, reconnection.
class QueryTest : public QObject {
    Q_OBJECT

    QString db;
    // Shared link for the whole run, made in initTestCase; the query helper attaches every query
    // it builds to it.
    std::unique_ptr<PgConnection> connection;

    // Builds a named query on the shared connection with the given SQL lines; the caller adds
    // fields and parameters before opening.
    std::unique_ptr<PgQuery> query(const QString& name, const QStringList& sql)
    {
        auto q = std::make_unique<PgQuery>(name);
        q->setConnection(connection.get());
        q->setSQL(sql);
        return q;
    }

    // Returns the message of any EDatabaseError the open throws, or an empty string when the open
    // succeeds; other exception types pass through.
    static QString openError(PgQuery& q)
    {
        try {
            q.open();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    // Same as openError but for refresh, so a case can inspect the rows a failed refresh kept.
    static QString refreshError(PgQuery& q)
    {
        try {
            q.refresh();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    // Rows 1..:n of a series, each number also as text; row :bad divides by zero.
    std::unique_ptr<PgQuery> series(PgConnection* link, int rows, int bad = 0)
    {
        auto q = std::make_unique<PgQuery>("dsSeries");
        q->setConnection(link);
        // With bad at its default 0, g - 0 never reaches zero across 1..n, so no row fails. The
        // casts give both parameters an integer type, since their values are set as strings.
        q->setSQL({"select g, g::text as t, 1 / (g - :bad::int) as v from generate_series(1, :n::int) g"});
        // Only g and t get fields; the column v exists only to raise the error and is not kept.
        q->addField({"g", DataType::Integer});
        q->addField({"t", DataType::WideMemo});
        q->paramByName("n").setAsString(QString::number(rows));
        q->paramByName("bad").setAsString(QString::number(bad));
        return q;
    }

    // The link answers the next query, and the server has ended the transactions of the
    // program's queries before they returned: no session of the program is still in one.
    void verifyUsable(PgConnection* link)
    {
        PgQuery q("dsOne");
        q.setConnection(link);
        q.setSQL({"select 1 as one"});
        q.addField({"one", DataType::Integer});
        q.open();
        QCOMPARE(q.fieldByName("one").asInteger(), 1);
        // Counts this database's sessions named Balvisto that are not idle, so a session still
        // active or idle in transaction would make the count nonzero.
        QCOMPARE(sandbox::query(db, "select count(*) from pg_stat_activity where datname = $1"
                                    " and application_name = 'Balvisto' and state <> 'idle'", {db}),
                 QList<QStringList>{{"0"}});
    }

private slots:
    void initTestCase()
    {
        // Slots create tables without if not exists, so they rely on this database being new for
        // the run.
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        sandbox::execute(db, "create table kinds (t varchar(10), c char(4), m text, b boolean, i2 smallint, i4 integer,"
                             " i8 bigint, f4 real, f8 double precision, n numeric(12,4), d date, ts timestamp, tm time)");
        // The first row holds edge values: a four-byte character, the largest 32-bit integer, a
        // 64-bit value a double cannot hold exactly, and extreme dates. The second row is all
        // null.
        sandbox::execute(db, "insert into kinds values ('ăș€😀', 'ab', 'memo', true, -2, 2147483647, 9007199254740993,"
                             " 1.5, -0.1, 12345678.1234, '0001-01-01', '9999-12-31 23:59:59.999', '13:14:15.5'),"
                             " (null, null, null, null, null, null, null, null, null, null, null, null, null)");
    }

    void bindingErrors_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        // Each message starts with the query's name and gives both the declared type and the type
        // the column maps to.
        QTest::newRow("missing") << "nope" << int(DataType::WideString) << "dsKinds: Field 'nope' not found";
        QTest::newRow("64-bit into integer")
            << "i8" << int(DataType::Integer) << "dsKinds: Type mismatch for field 'i8', expecting: Integer actual: LargeInt";
        QTest::newRow("text into string")
            << "m" << int(DataType::WideString) << "dsKinds: Type mismatch for field 'm', expecting: WideString actual: WideMemo";
        QTest::newRow("varchar into memo")
            << "t" << int(DataType::WideMemo) << "dsKinds: Type mismatch for field 't', expecting: WideMemo actual: WideString";
        QTest::newRow("float into integer")
            << "f8" << int(DataType::Integer) << "dsKinds: Type mismatch for field 'f8', expecting: Integer actual: Float";
        QTest::newRow("date into boolean")
            << "d" << int(DataType::Boolean) << "dsKinds: Type mismatch for field 'd', expecting: Boolean actual: Date";
    }

    void bindingErrors()
    {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(QString, message);
        auto q = query("dsKinds", {"select *", "from kinds", ";"});
        q->addField({"t", DataType::WideString, 10});
        q->addField({column, DataType(type)});
        QCOMPARE(openError(*q), message);
        // A failed binding leaves the query closed rather than half open.
        QVERIFY(!q->active());
        // The connection stays usable after the failed open.
        auto again = query("dsAgain", {"select 1 as one"});
        again->addField({"one", DataType::Integer});
        again->open();
        QCOMPARE(again->fieldByName("one").asInteger(), 1);
    }

    void valuesOfEveryKind()
    {
        // A column without a field ("extra") is no error and is not kept.
        auto q = query("dsKinds", {"select *, 'not kept' as extra from kinds order by t nulls last"});
        q->addField({"t", DataType::WideString, 10});
        q->addField({"c", DataType::WideString, 4});
        q->addField({"m", DataType::WideMemo});
        q->addField({"b", DataType::Boolean});
        // smallint binds to Integer like integer does, while bigint must be LargeInt, as
        // bindingErrors shows.
        q->addField({"i2", DataType::Integer});
        q->addField({"i4", DataType::Integer});
        q->addField({"i8", DataType::LargeInt});
        q->addField({"f4", DataType::Float});
        q->addField({"f8", DataType::Float});
        // real, double precision and numeric all bind to Float.
        q->addField({"n", DataType::Float});
        q->addField({"d", DataType::Date});
        q->addField({"ts", DataType::DateTime});
        // A time column binds to DateTime, and only its time part is compared below.
        q->addField({"tm", DataType::DateTime});
        q->open();
        // Thirteen declared fields, although the result has fourteen columns.
        QCOMPARE(q->fieldCount(), 13);
        QVERIFY(!q->findField("extra"));
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(q->fieldByName("t").asString(), QString::fromUtf8("ăș€😀"));
        // char(4) comes back padded with spaces to its width: "ab" reads as "ab  ".
        QCOMPARE(q->fieldByName("c").asString(), "ab  ");
        QCOMPARE(q->fieldByName("m").asString(), "memo");
        QCOMPARE(q->fieldByName("b").asBoolean(), true);
        QCOMPARE(q->fieldByName("i2").asInteger(), -2);
        QCOMPARE(q->fieldByName("i4").asInteger(), 2147483647);
        // The 64-bit value reads back exactly, which a double could not hold.
        QCOMPARE(q->fieldByName("i8").asInteger(), Q_INT64_C(9007199254740993));
        QCOMPARE(q->fieldByName("f4").asFloat(), 1.5);
        QCOMPARE(q->fieldByName("f8").asFloat(), -0.1);
        QCOMPARE(q->fieldByName("n").asFloat(), 12345678.1234);
        QCOMPARE(q->fieldByName("d").value(), QVariant(QDate(1, 1, 1)));
        QCOMPARE(q->fieldByName("ts").value().toDateTime(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
        QCOMPARE(q->fieldByName("tm").value().toDateTime().time(), QTime(13, 14, 15, 500));
        q->next();
        QVERIFY(!q->eof());
        // Every field of the null row is null and reads as an empty string.
        for (int f = 0; f < q->fieldCount(); ++f) {
            QVERIFY2(q->field(f).isNull(), qPrintable(q->field(f).fieldName()));
            QCOMPARE(q->field(f).asString(), QString());
        }
        q->next();
        QVERIFY(q->eof());
    }

    void numericSpecials_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<double>("expected");
        // NaN never equals itself, so numericSpecials checks these cases with isnan instead of
        // QCOMPARE.
        QTest::newRow("nan") << "select 'NaN'::float8 as v" << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf") << "select 'Infinity'::float8 as v" << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << "select '-Infinity'::float8 as v" << -std::numeric_limits<double>::infinity();
        QTest::newRow("numeric nan") << "select 'NaN'::numeric as v" << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("numeric tiny") << "select 0.000012345::numeric as v" << 0.000012345;
        QTest::newRow("numeric negative") << "select -98765.4321::numeric as v" << -98765.4321;
        QTest::newRow("numeric zero") << "select 0::numeric as v" << 0.0;
        // A numeric beyond double precision rounds to the nearest double; beyond double range it
        // becomes an infinity, and below it, zero.
        QTest::newRow("numeric big") << "select 123456789012345678901234567890::numeric as v" << 1.2345678901234568e29;
        QTest::newRow("numeric beyond double") << "select 1e400::numeric as v" << std::numeric_limits<double>::infinity();
        QTest::newRow("numeric beyond double, negative") << "select -1e400::numeric as v" << -std::numeric_limits<double>::infinity();
        QTest::newRow("numeric below double") << "select 1e-400::numeric as v" << 0.0;
        // money binds to Float as well.
        QTest::newRow("money") << "select 12.34::money as v" << 12.34;
    }

    void numericSpecials()
    {
        QFETCH(QString, sql);
        QFETCH(double, expected);
        auto q = query("dsV", {sql});
        q->addField({"v", DataType::Float});
        q->open();
        const double v = q->fieldByName("v").asFloat();
        if (std::isnan(expected))
            QVERIFY(std::isnan(v));
        else
            QCOMPARE(v, expected);
    }

    // Values reach the server as parameters: only exact matches, never a change of the SQL.
    void parametersAreValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("injection") << "' or '1'='1";
        QTest::newRow("semicolon") << "x'; drop table kinds; --";
        QTest::newRow("backslash") << "a\\b\\'";
        // Text that looks like a placeholder, positional or named, must reach the server
        // unchanged.
        QTest::newRow("dollar") << "$1";
        QTest::newRow("colon name") << ":pName";
        QTest::newRow("non-ascii") << QString::fromUtf8("Firmă ășț 😀");
        QTest::newRow("long") << QString(10000, 'x');
    }

    void parametersAreValues()
    {
        QFETCH(QString, value);
        sandbox::execute(db, "create table if not exists names (n text)");
        sandbox::execute(db, "delete from names");
        // sandbox::execute binds its own positional parameter, so the stored row is exactly the
        // value; the 'other' row would show up as a second match if the comparison were loose.
        sandbox::execute(db, "insert into names values ($1), ('other')", {value});
        auto q = query("dsNames", {"select n from names where n = :pName", ";"});
        q->addField({"n", DataType::WideMemo});
        // The upper-case name finds the parameter written as :pName, since names match regardless
        // of case.
        q->paramByName("PNAME").setAsString(value);
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->fieldByName("n").asString(), value);
        // kinds still has its two rows, so the semicolon case ran no second statement.
        QCOMPARE(sandbox::query(db, "select count(*) from kinds").first().first(), "2");
    }

    void dateParametersBoundTheMonth()
    {
        sandbox::execute(db, "create table lines (data_doc date)");
        sandbox::execute(db, "insert into lines values ('2024-02-01'), ('2024-02-29'), ('2024-03-01'), ('2024-01-31')");
        auto q = query("dsLines", {"select * from lines", "where data_doc between :pDataIncep and :pDataSf", ";"});
        // The mixed-case spelling pDaTaIncep still declares the parameter written as :pDataIncep.
        q->addParam("pDaTaIncep", DataType::Date);
        q->addParam("pDataSf", DataType::Date);
        q->addField({"data_doc", DataType::Date});
        // The bounds span February 2024, leap day included, so only the rows for the 1st and the
        // 29th fall inside; 31 January and 1 March stay out.
        q->paramByName("pDataIncep").setAsDateTime(startOfTheMonth(QDate(2024, 2, 17)));
        q->paramByName("pDataSf").setAsDateTime(endOfTheMonth(QDate(2024, 2, 17)));
        q->open();
        QCOMPARE(q->recordCount(), 2);
    }

    void refreshReadsAgain()
    {
        sandbox::execute(db, "create table counted (v integer)");
        auto q = query("dsCounted", {"select v from counted"});
        q->addField({"v", DataType::Integer});
        q->open();
        QCOMPARE(q->recordCount(), 0);
        QVERIFY(q->eof());
        sandbox::execute(db, "insert into counted values (1), (2)");
        // refresh runs the statement again and returns to the first row of the new result.
        q->refresh();
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(q->fieldByName("v").asInteger(), 1);
    }

    // However many rows: all arrive, in order, and the link stays usable.
    void rowCounts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three hundred") << 300;
        QTest::newRow("forty-five thousand and one") << 45001;
    }

    void rowCounts()
    {
        QFETCH(int, rows);
        auto q = series(connection.get(), rows);
        q->open();
        QCOMPARE(q->recordCount(), rows);
        for (int row = 0; row < rows; ++row) {
            // Columns are read by position: 0 is g and 1 is t, the text form of the same number.
            QCOMPARE(q->value(row, 0).toLongLong(), row + 1);
            QCOMPARE(q->value(row, 1).toString(), QString::number(row + 1));
        }
        verifyUsable(connection.get());
        // Run again on the same link, straight after the first.
        q->refresh();
        QCOMPARE(q->recordCount(), rows);
        verifyUsable(connection.get());
    }

    // A refresh that fails while rows arrive keeps the rows it had, and the link stays usable.
    void errorWhileRowsArrive_data()
    {
        QTest::addColumn<int>("bad");
        QTest::newRow("in the first row") << 1;
        QTest::newRow("in a later row") << 250;
        QTest::newRow("in the last row") << 307;
    }

    void errorWhileRowsArrive()
    {
        QFETCH(int, bad);
        auto q = series(connection.get(), 307);
        // The first open uses bad 0, so all 307 rows arrive; only the refresh meets the division
        // by zero.
        q->open();
        q->paramByName("bad").setAsString(QString::number(bad));
        QCOMPARE(refreshError(*q), "dsSeries: division by zero");
        // Even with bad 1, where the refresh yields no row at all, the count stays at the 307 rows
        // from the open.
        QCOMPARE(q->recordCount(), 307);
        QCOMPARE(q->value(306, 0).toLongLong(), 307);
        verifyUsable(connection.get());
    }

    // A query right after one that failed, in each way a query fails, on the same link.
    void queryAfterAFailedOne_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << QStringList{"select from where"} << "g" << "dsFailed: syntax error at or near \"where\"";
        QTest::newRow("binding") << QStringList{"select g from generate_series(1, 1000) g"} << "nope"
                                 << "dsFailed: Field 'nope' not found";
        QTest::newRow("later row") << QStringList{"select 1 / (g - 450) as g from generate_series(1, 1000) g"} << "g"
                                   << "dsFailed: division by zero";
        QTest::newRow("far into the rows") << QStringList{"select 1 / (g - 30000) as g from generate_series(1, 50000) g"}
                                           << "g" << "dsFailed: division by zero";
        // The server's error outweighs a field that does not fit: the statement failed.
        QTest::newRow("binding, then a later row")
            << QStringList{"select 1 / (g - 450) as g from generate_series(1, 1000) g"} << "nope"
            << "dsFailed: division by zero";
    }

    void queryAfterAFailedOne()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, field);
        QFETCH(QString, message);
        // Built by hand so that every case declares an Integer field, including the unknown name
        // nope.
        PgQuery failed("dsFailed");
        failed.setConnection(connection.get());
        failed.setSQL(sql);
        failed.addField({field, DataType::Integer});
        QCOMPARE(openError(failed), message);
        QVERIFY(!failed.active());
        // A series on the same link must deliver all 101 rows after the failure.
        auto next = series(connection.get(), 101);
        next->open();
        QCOMPARE(next->recordCount(), 101);
        verifyUsable(connection.get());
    }

    // A deferred constraint refuses the commit: the query that wrote fails with the
    // server's refusal (a refresh keeping its rows), nothing of it stays, and the next
    // query on the link runs.
    void refusedCommitIsTheQuerysOwnError_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("open") << false;
        QTest::newRow("refresh") << true;
    }

    void refusedCommitIsTheQuerysOwnError()
    {
        QFETCH(bool, refresh);
        sandbox::execute(db, "create table if not exists parent (id integer primary key)");
        // initially deferred means the foreign key is checked only at commit, after the insert has
        // already returned its row.
        sandbox::execute(db, "create table if not exists child (pid integer references parent deferrable initially deferred)");
        sandbox::execute(db, "insert into parent values (1) on conflict do nothing");
        sandbox::execute(db, "create or replace function add_child(p integer) returns integer language sql"
                             " as 'insert into child values (p) returning pid'");
        sandbox::execute(db, "delete from child");
        auto adding = query("dsAdding", {"select add_child(:pid::int) as v"});
        adding->addField({"v", DataType::Integer});
        // In the refresh case the query first opens with a valid parent id, so it holds one row to
        // keep.
        if (refresh) {
            adding->paramByName("pid").setAsString("1");
            adding->open();
        }
        adding->paramByName("pid").setAsString("42");
        QCOMPARE(refresh ? refreshError(*adding) : openError(*adding),
                 "dsAdding: insert or update on table \"child\" violates foreign key constraint \"child_pid_fkey\"");
        // The refused insert left no child row.
        QCOMPARE(sandbox::query(db, "select count(*) from child where pid = 42").first().first(), "0");
        // A failed open leaves the query closed; a failed refresh leaves it open with its earlier
        // row.
        QCOMPARE(adding->active(), refresh);
        if (refresh)
            QCOMPARE(adding->fieldByName("v").asInteger(), 1);
        auto next = series(connection.get(), 3);
        next->open();
        QCOMPARE(next->recordCount(), 3);
        verifyUsable(connection.get());
    }

    // The session ends while the server commits: the query fails with the server's word,
    // nothing of it stays, and the next query connects again.
    void sessionEndedDuringTheCommit()
    {
        sandbox::execute(db, "create table ended (v integer)");
        // The trigger ends its own backend and then sleeps, so the session dies inside the
        // deferred check while the commit is under way.
        sandbox::execute(db, "create function end_session() returns trigger language plpgsql as $$ begin"
                             " perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); return null; end $$");
        // A deferred constraint trigger fires at commit, not at the insert.
        sandbox::execute(db, "create constraint trigger ended_check after insert on ended deferrable initially deferred"
                             " for each row execute function end_session()");
        sandbox::execute(db, "create function add_ended() returns integer language sql"
                             " as 'insert into ended values (1) returning v'");
        auto adding = query("dsEnding", {"select add_ended() as v"});
        adding->addField({"v", DataType::Integer});
        // The server's termination message comes through with the query's name in front.
        QCOMPARE(openError(*adding), "dsEnding: terminating connection due to administrator command");
        QVERIFY(!adding->active());
        QCOMPARE(sandbox::query(db, "select count(*) from ended").first().first(), "0");
        verifyUsable(connection.get());
    }

    // Results that are not read here end their statement with an error that names the
    // query, through a query and through a single statement alike, and the link goes on.
    void unreadableResults_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("message");
        // Message texts shared by both ways; through a query they also carry the query's name in
        // front.
        const QString copy = "The statement is a COPY, whose data is not read here";
        const QString empty = "The query's text holds no statement";
        // Each case runs twice: once through a PgQuery and once through execute on the connection.
        for (bool direct : {false, true}) {
            const char* way = direct ? "statement" : "query";
            QTest::addRow("copy out, %s", way) << "copy (select g from generate_series(1, 5000) g) to stdout" << direct << copy;
            QTest::addRow("copy in, %s", way) << "copy copied from stdin" << direct << copy;
            QTest::addRow("comment only, %s", way) << "-- nothing to run" << direct << empty;
            QTest::addRow("semicolon, %s", way) << ";" << direct << empty;
        }
    }

    void unreadableResults()
    {
        QFETCH(QString, sql);
        QFETCH(bool, direct);
        QFETCH(QString, message);
        sandbox::execute(db, "create table if not exists copied (v integer)");
        if (direct) {
            QString seen;
            try {
                // Through execute the message carries no query name.
                execute(*connection, sql);
            } catch (const EDatabaseError& e) {
                seen = e.message();
            }
            QCOMPARE(seen, message);
        } else {
            auto q = query("dsJ", {sql});
            QCOMPARE(openError(*q), "dsJ: " + message);
            QVERIFY(!q->active());
        }
        // copied stays empty, so the copy in case received none of the program's data.
        QCOMPARE(sandbox::query(db, "select count(*) from copied").first().first(), "0");
        verifyUsable(connection.get());
    }

    // The link is lost once the server has carried a statement out, before its answer
    // arrives: the message says that the server may have carried it out, as it has here.
    void linkLostAfterTheStatementWentOut_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("query") << false;
        QTest::newRow("statement") << true;
    }

    void linkLostAfterTheStatementWentOut()
    {
        QFETCH(bool, direct);
        sandbox::execute(db, "create table if not exists lost (v integer)");
        sandbox::execute(db, "delete from lost");
        sandbox::execute(db, "create or replace function add_lost() returns integer language sql"
                             " as 'insert into lost values (1) returning v'");
        // far reaches the server through the relay's port, while the sandbox checks go straight to
        // the server.
        LinkRelay relay(sandbox::host(), sandbox::port());
        auto far = sandboxConnection(db);
        far->setPort(relay.port());
        // One full round trip through the relay before the cut.
        verifyUsable(far.get());
        // The relay is set so that the insert reaches the server but its answer never comes back.
        relay.cutAfter(1);
        QString message;
        try {
            if (direct) {
                execute(*far, "insert into lost values (1)");
            } else {
                PgQuery q("dsLost");
                q.setConnection(far.get());
                q.setSQL({"select add_lost() as v"});
                q.addField({"v", DataType::Integer});
                q.open();
            }
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        QVERIFY2(message.endsWith("\nThe link was lost after the statement went out: the server may have carried it out."),
                 qPrintable(message));
        // Only the query way puts the query's name in front.
        QVERIFY2(direct || message.startsWith("dsLost: "), qPrintable(message));
        // The row is in lost, so the server did carry the insert out.
        QCOMPARE(sandbox::query(db, "select count(*) from lost").first().first(), "1");
        // The same connection connects again through the relay and answers.
        verifyUsable(far.get());
    }

    // A link that breaks while rows arrive (a server crash): one clear message naming the
    // query, the old rows kept, the statement not sent again, and the next query connects
    // again. A sequence counts the statement's runs.
    void linkBrokenWhileRowsArrive()
    {
        sandbox::execute(db, "create sequence broken_runs");
        LinkRelay relay(sandbox::host(), sandbox::port());
        auto far = sandboxConnection(db);
        far->setPort(relay.port());
        PgQuery q("dsCounted");
        q.setConnection(far.get());
        // materialized makes nextval run once per execution, so each run of the statement adds
        // exactly one to the sequence.
        q.setSQL({"with run as materialized (select nextval('broken_runs') as run)",
                  "select g from run, generate_series(1, 3000) g"});
        q.addField({"g", DataType::Integer});
        q.open();
        // The open has already finished its run, so the cut hits the refresh while its rows
        // arrive.
        relay.cutAfter(20000);
        const QString message = refreshError(q);
        QVERIFY2(message.startsWith("dsCounted: "), qPrintable(message));
        // 11 is the length of "dsCounted: ", so text is the message without the name.
        const QString text = message.mid(11);
        // The first line of the text occurs only once in the whole message, so no part of it is
        // repeated.
        QVERIFY2(!text.isEmpty() && message.count(text.section('\n', 0, 0)) == 1, qPrintable(message));
        QCOMPARE(q.recordCount(), 3000);
        // 2 means one run for the open and one for the failed refresh, with no hidden retry.
        QCOMPARE(sandbox::query(db, "select last_value from broken_runs").first().first(), "2");
        q.refresh();
        QCOMPARE(q.recordCount(), 3000);
        // The following refresh is the third run, once more with all 3000 rows.
        QCOMPARE(sandbox::query(db, "select last_value from broken_runs").first().first(), "3");
        verifyUsable(far.get());
    }

    // The server restarted between two queries: the second connects again and runs once.
    void serverRestartReconnects()
    {
        sandbox::execute(db, "create sequence runs");
        auto q = query("dsRuns", {"select nextval('runs') as run"});
        q->addField({"run", DataType::LargeInt});
        q->open();
        QCOMPARE(q->fieldByName("run").asInteger(), 1);
        // The restart ends the shared connection's session on the server.
        sandbox::restartServer();
        q->refresh();
        QCOMPARE(q->recordCount(), 1);
        // run is 2, not 3: after reconnecting, the refresh ran the statement exactly once.
        QCOMPARE(q->fieldByName("run").asInteger(), 2);
        verifyUsable(connection.get());
    }

    void unreachableServerIsAnError()
    {
        PgConnection nowhere("conNowhere");
        nowhere.setServer("127.0.0.1");
        // Nothing is expected to listen on port 1, so the open must fail.
        nowhere.setPort(1);
        nowhere.setDatabase("x");
        nowhere.setUsername("vyk");
        PgQuery q("dsNowhere");
        q.setConnection(&nowhere);
        q.setSQL({"select 1"});
        const QString message = openError(q);
        // The message names the host that was tried.
        QVERIFY2(message.contains("127.0.0.1"), qPrintable(message));
    }

    void requiredTlsIsRefusedByAServerWithout()
    {
        QTemporaryDir dir;
        // Owner gets full access and others read and search access to the directory a second
        // server starts in.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString script = qEnvironmentVariable("BALVISTO_SOURCE_DIR") + "/scripts/pg-sandbox";
        // Starts a separate server without SSL; exit code 0 means it came up.
        QCOMPARE(QProcess::execute("bash", {script, "start", dir.path(), "--no-ssl"}), 0);
        QFile env(dir.path() + "/env");
        QVERIFY(env.open(QIODevice::ReadOnly));
        const QString settings = QString::fromUtf8(env.readAll());
        // Reads the value after NAME= in the env file the script wrote, up to the end of that
        // line.
        auto setting = [&](const QString& name) { return settings.section(name + "=", 1).section('\n', 0, 0); };
        PgConnection plain("conPlain");
        plain.setServer(sandbox::host());
        plain.setPort(setting("BALVISTO_PGPORT").toInt());
        plain.setDatabase(sandbox::directoryDatabase());
        plain.setUsername(sandbox::user());
        plain.setPassword(setting("BALVISTO_PGPASSWORD"));
        // Requiring TLS from a server without it must fail with a message that mentions SSL.
        plain.setSslMode(SslMode::smRequire);
        PgQuery q("dsVykMobil");
        q.setConnection(&plain);
        q.setSQL({"select 1"});
        const QString message = openError(q);
        // Prefer falls back to a plain link, so the same query then opens without error.
        plain.setSslMode(SslMode::smPrefer);
        QString preferred = openError(q);
        // The stop runs before the checks, since a failing QVERIFY returns from the slot at once.
        QProcess::execute("bash", {script, "stop", dir.path()});
        QVERIFY2(message.contains("SSL"), qPrintable(message));
        QCOMPARE(preferred, QString());
    }

    void refusedAccountIsAnError()
    {
        auto wrong = sandboxConnection(db);
        // Only the password differs from the working connection.
        wrong->setPassword("wrong password");
        PgQuery q("dsWrong");
        q.setConnection(wrong.get());
        q.setSQL({"select 1"});
        const QString message = openError(q);
        QVERIFY2(message.contains("password authentication failed"), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(QueryTest)
#include "test_db_query.moc"
