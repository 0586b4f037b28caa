/*
 * Runs PgQuery editing against a company database made fresh for each test, where init also
 * creates an items table with no key holding two identical Bolt rows and a Nut row. Each test
 * opens a query through items(), events() or its own PgQuery, changes fields, posts, inserts,
 * cancels or deletes rows, and compares what sandbox::query(db, ...) reads back, often through
 * table(). The cases cover telling twins apart, partitioned and inherited tables, foreign-key
 * refusals, required fields, rows changed elsewhere, server refusals, read-only queries, years
 * before 1, microsecond, infinite and zoned moments, and a join that cannot be written.
 */
#include "app/Exception.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "db/Statement.h"
#include "support/Connections.h"
#include "support/ProgramZone.h"
#include "support/Sandbox.h"

#include <QSignalSpy>
#include <QTest>

// Editing a query writes each posted row as one statement on its base table and touches
// exactly that row.
class EditingTest : public QObject {
    Q_OBJECT

    QString db;
    // The program's connection that each PgQuery uses, made anew in init for that test's database;
    // the checks read through sandbox::query instead.
    std::unique_ptr<PgConnection> connection;

    // Rows come back ordered by name then weight, so row 0 and row 1 are the Bolt twins and row 2
    // is Nut. The trailing true on name and unit marks them as needing a value, matching their not
    // null columns, as missingRequiredValueStaysInEditing shows.
    std::unique_ptr<PgQuery> items()
    {
        auto q = std::make_unique<PgQuery>("dsItems");
        q->setConnection(connection.get());
        q->setSQL({"select name, weight, unit, day", "from items", "order by name, weight", ";"});
        q->addField({"name", DataType::WideString, 200, true});
        q->addField({"weight", DataType::Float});
        q->addField({"unit", DataType::WideString, 5, true});
        q->addField({"day", DataType::Date});
        q->open();
        return q;
    }

    // Each row is its columns joined by "|", with null showing as an empty part, as in "Nut||kg|";
    // unit joins the order so the expected lists stay stable.
    QStringList table()
    {
        QStringList rows;
        for (const QStringList& r : sandbox::query(db, "select name, weight, unit, day from items order by name, weight, unit"))
            rows << r.join('|');
        return rows;
    }

    // Returns the error text, or an empty string when post succeeds, so a test can compare it and
    // go on checking the query's state.
    static QString postError(PgQuery& q)
    {
        try {
            q.post();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    // Same as postError for deleteRows.
    static QString deleteError(PgQuery& q, std::vector<int> rows)
    {
        try {
            q.deleteRows(std::move(rows));
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void init()
    {
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        // No key: two rows alike in every column.
        sandbox::execute(db, "create table items (name varchar(200) not null, weight double precision,"
                             " unit varchar(5) not null, day date, note text default 'kept')");
        // note is never fetched: its default 'kept' shows whether posts leave unfetched columns
        // alone.
        sandbox::execute(db, "insert into items (name, weight, unit, day) values"
                             " ('Bolt', 0.1, 'buc', '2025-01-31'), ('Bolt', 0.1, 'buc', '2025-01-31'), ('Nut', null, 'kg', null)");
    }

    void editingOneOfTwoIdenticalRowsChangesOnlyIt()
    {
        auto q = items();
        // Row 1 is the second Bolt twin.
        q->setRecNo(1);
        q->fieldByName("weight").setValue(0.123456789012345);
        QCOMPARE(q->state(), PgQuery::State::Edit);
        QCOMPARE(table().count("Bolt|0.1|buc|2025-01-31"), 2);  // nothing written before post
        // All 15 significant digits of the new weight must reach the table.
        q->setRecNo(2);  // leaving the row posts it
        QCOMPARE(q->state(), PgQuery::State::Browse);
        QCOMPARE(table(), QStringList({"Bolt|0.1|buc|2025-01-31", "Bolt|0.123456789012345|buc|2025-01-31", "Nut||kg|"}));
        // The changed row is found again by its new values.
        q->setRecNo(1);
        // The row now holds 0.123456789012345, so this post must locate it by that value rather
        // than the 0.1 it was read with.
        q->fieldByName("unit").setValue("kg");
        q->post();
        QCOMPARE(table(), QStringList({"Bolt|0.1|buc|2025-01-31", "Bolt|0.123456789012345|kg|2025-01-31", "Nut||kg|"}));
        // All three rows keep their note, so no statement rewrote the unfetched column.
        QCOMPARE(sandbox::query(db, "select count(*) from items where note = 'kept'").first().first(), "3");
    }

    void deletingOneOfTwoIdenticalRowsDeletesOnlyIt()
    {
        auto q = items();
        QSignalSpy removed(q.get(), &PgQuery::rowRemoved);
        // rowRemoved fires once for the one removed row.
        q->deleteRows({0});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(table(), QStringList({"Bolt|0.1|buc|2025-01-31", "Nut||kg|"}));
    }

    void deletingOtherRowsPostsTheRowInEditingFirst_data()
    {
        // With inserting, the new row lands at index 1, so the buffer reads Bolt, New, Bolt, Nut.
        // Deleting 0 and 2 removes both Bolts after New is posted, leaving New and Nut; deleting 1
        // and 3 drops the unposted new row and Nut, so nothing new reaches the table.
        QTest::addColumn<bool>("inserting");  // a new row before row 1; else Nut's unit edited
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("current");
        QTest::newRow("edited row after the deleted ones") << false << QList<int>{0, 1} << QStringList{"Nut||l|"} << QStringList{"Nut"} << "Nut";
        QTest::newRow("edited row deleted with its changes") << false << QList<int>{0, 2} << QStringList{"Bolt|0.1|buc|2025-01-31"}
                                                             << QStringList{"Bolt"} << "Bolt";
        QTest::newRow("new row between deleted ones") << true << QList<int>{0, 2} << QStringList{"New||u|", "Nut||kg|"}
                                                      << QStringList{"New", "Nut"} << "New";
        QTest::newRow("new row abandoned") << true << QList<int>{1, 3} << QStringList{"Bolt|0.1|buc|2025-01-31", "Bolt|0.1|buc|2025-01-31"}
                                           << QStringList{"Bolt", "Bolt"} << "Bolt";
    }

    void deletingOtherRowsPostsTheRowInEditingFirst()
    {
        QFETCH(bool, inserting);
        QFETCH(QList<int>, deleted);
        auto q = items();
        if (inserting) {
            q->setRecNo(1);
            q->insert();
            q->fieldByName("name").setValue("New");
            q->fieldByName("unit").setValue("u");
        } else {
            q->setRecNo(2);
            q->fieldByName("unit").setValue("l");
        }
        // deleteRows runs while a row is in Edit or Insert; afterwards the query is back in
        // Browse.
        q->deleteRows(std::vector<int>(deleted.begin(), deleted.end()));
        QCOMPARE(q->state(), PgQuery::State::Browse);
        QTEST(table(), "rows");
        QStringList held;
        for (int r = 0; r < q->recordCount(); ++r)
            held << q->value(r, 0).toString();
        // held lists the names still in the query's buffer, in its row order.
        QTEST(held, "held");
        QTEST(q->fieldByName("name").asString(), "current");
    }

    // Rows split over physical tables, each with its own tuple numbers: a row of one must
    // not carry its twin in the other along.
    void aStatementTouchesOneRowOfOnePhysicalTable_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<bool>("deleting");
        // Partitioned: one twin in each partition. Inherited: one in stock itself and one in its
        // child stock_2. Either way "select from stock" reads both twins.
        const QStringList partitioned{"create table stock (name text, qty int, region int) partition by list (region)",
                                      "create table stock_1 partition of stock for values in (1)",
                                      "create table stock_2 partition of stock for values in (2)",
                                      "insert into stock values ('Bolt', 1, 1), ('Bolt', 1, 2)"};
        const QStringList inherited{"create table stock (name text, qty int, region int)",
                                    "create table stock_2 () inherits (stock)",
                                    "insert into stock values ('Bolt', 1, 1)",
                                    "insert into stock_2 values ('Bolt', 1, 2)"};
        QTest::newRow("partitioned, update") << partitioned << false;
        QTest::newRow("partitioned, delete") << partitioned << true;
        QTest::newRow("inherited, update") << inherited << false;
        QTest::newRow("inherited, delete") << inherited << true;
    }

    void aStatementTouchesOneRowOfOnePhysicalTable()
    {
        QFETCH(QStringList, setup);
        QFETCH(bool, deleting);
        for (const QString& statement : setup)
            sandbox::execute(db, statement);
        PgQuery q("dsStock");
        q.setConnection(connection.get());
        q.setSQL({"select name, qty from stock"});
        q.addField({"name", DataType::WideMemo});
        q.addField({"qty", DataType::Integer});
        q.open();
        // Both twins are fetched, alike in name and qty.
        QCOMPARE(q.recordCount(), 2);
        if (deleting) {
            q.deleteRows({0});
        } else {
            q.fieldByName("qty").setValue(5);
            q.post();
        }
        const QString expected = deleting ? "1" : "2";
        // An update keeps two rows and a delete leaves one; either way exactly one row still has
        // qty 1.
        QCOMPARE(sandbox::query(db, "select count(*) from stock").first().first(), expected);
        QCOMPARE(sandbox::query(db, "select count(*) from stock where qty = 1").first().first(), "1");
    }

    // Twins alike in every fetched column, told apart only by a key the query leaves out;
    // another table refers to some of them.
    void deletingATwinSkipsOnesReferredTo_data()
    {
        QTest::addColumn<QString>("referred");  // which ids the other table refers to
        QTest::addColumn<QString>("left");      // the ids left afterwards
        QTest::addColumn<bool>("refused");
        // referred feeds "insert into uses". The serial ids give the Bolt twins 1 and 2 and Nut 3.
        // In "the first", id 1 is referred to, so deleting row 0 removes id 2 and leaves "1"; in
        // "both", the foreign key refuses and all three rows stay.
        QTest::newRow("the first") << "select min(id) from parts" << "1" << false;
        QTest::newRow("the second") << "select max(id) from parts" << "2" << false;
        QTest::newRow("both") << "select id from parts" << "1,2" << true;
    }

    void deletingATwinSkipsOnesReferredTo()
    {
        QFETCH(QString, referred);
        QFETCH(bool, refused);
        sandbox::execute(db, "create table parts (id serial primary key, name text not null, qty int)");
        sandbox::execute(db, "insert into parts (name, qty) values ('Bolt', 1), ('Bolt', 1), ('Nut', 2)");
        sandbox::execute(db, "create table uses (part_id int references parts)");
        sandbox::execute(db, "insert into uses " + referred);
        PgQuery q("dsParts");
        q.setConnection(connection.get());
        q.setSQL({"select name, qty from parts order by name"});
        q.addField({"name", DataType::WideMemo});
        q.addField({"qty", DataType::Integer});
        q.open();
        QString error;
        try {
            q.deleteRows({0});
        } catch (const EDatabaseError& e) {
            error = e.message();
        }
        // A refusal arrives as an EDatabaseError carrying the server's text.
        QCOMPARE(error.contains("violates foreign key constraint"), refused);
        QCOMPARE(q.recordCount(), refused ? 3 : 2);
        QTEST(sandbox::query(db, "select string_agg(id::text, ',' order by id) from parts where name = 'Bolt'").first().first(), "left");
        // The connection is left outside any transaction: the next write is committed at once.
        q.setRecNo(q.recordCount() - 1);
        q.fieldByName("qty").setValue(3);
        q.post();
        QCOMPARE(sandbox::query(db, "select qty from parts where name = 'Nut'").first().first(), "3");
    }

    void insertedRowIsWrittenWithDefaults()
    {
        auto q = items();
        q->insert();
        QCOMPARE(q->state(), PgQuery::State::Insert);
        QCOMPARE(q->recordCount(), 4);
        // A name with Romanian letters, typographic quotes and a single quote, which must reach
        // the server unchanged; the weight is given as text and must be stored as 2.5.
        q->fieldByName("name").setValue(QString::fromUtf8("Șurub „mare” 'x'"));
        q->fieldByName("unit").setValue("buc");
        q->fieldByName("weight").setValue(QString("2.5"));
        q->post();
        // note was not set, so the server's default 'kept' fills it.
        QCOMPARE(sandbox::query(db, "select weight, note from items where name = $1", {QString::fromUtf8("Șurub „mare” 'x'")}),
                 QList<QStringList>({{"2.5", "kept"}}));
        // The new row can be edited again at once.
        q->fieldByName("weight").setValue(3.0);
        q->post();
        QCOMPARE(sandbox::query(db, "select count(*) from items where weight = 3").first().first(), "1");
    }

    void missingRequiredValueStaysInEditing_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("name") << "name";
        QTest::newRow("unit") << "unit";
    }

    void missingRequiredValueStaysInEditing()
    {
        QFETCH(QString, missing);
        auto q = items();
        q->insert();
        // Sets only the other required field, leaving the missing one null.
        for (const QString f : {"name", "unit"})
            if (f != missing)
                q->fieldByName(f).setValue("x");
        // Refused with the field's name, and the table still has its three rows.
        QCOMPARE(postError(*q), QString("Field '%1' must have a value").arg(missing));
        QCOMPARE(q->state(), PgQuery::State::Insert);
        QCOMPARE(sandbox::query(db, "select count(*) from items").first().first(), "3");
        // Supplying the value lets the same pending insert go through.
        q->fieldByName(missing).setValue("y");
        q->post();
        QCOMPARE(sandbox::query(db, "select count(*) from items").first().first(), "4");
    }

    void rowChangedElsewhereIsAnErrorNotAnOverwrite()
    {
        auto q = items();
        q->setRecNo(2);
        q->fieldByName("unit").setValue("l");
        // Changed behind the query's back: the row no longer matches the values the query read.
        sandbox::execute(db, "update items set weight = 9 where name = 'Nut'");
        // The post fails rather than overwrite, and the other writer's weight 9 stays.
        QVERIFY(postError(*q).contains("changed or deleted by another user"));
        QCOMPARE(q->state(), PgQuery::State::Edit);
        QCOMPARE(table().last(), "Nut|9|kg|");
        // cancel restores the value read, kg.
        q->cancel();
        QCOMPARE(q->fieldByName("unit").asString(), "kg");
    }

    void serverRefusalKeepsTheRowInEditing()
    {
        auto q = items();
        q->setRecNo(2);
        // Eleven characters for a varchar(5) column: refused, and the typed value is kept in Edit
        // for correction.
        q->fieldByName("unit").setValue("toolongunit");
        QVERIFY(postError(*q).contains("value too long"));
        QCOMPARE(q->state(), PgQuery::State::Edit);
        QCOMPARE(q->fieldByName("unit").asString(), "toolongunit");
        q->fieldByName("unit").setValue("t");
        q->post();
        QCOMPARE(table().last(), "Nut||t|");
    }

    void closingDiscardsARowNotPosted()
    {
        auto q = items();
        // Editing row 0 without post; close must throw the change away.
        q->fieldByName("name").setValue("Changed");
        q->close();
        q->open();
        QCOMPARE(table().first(), "Bolt|0.1|buc|2025-01-31");
        q->insert();
        q->fieldByName("name").setValue("New");
        // Cancelling the insert removes the new row from the buffer, back to three rows.
        q->cancel();
        QCOMPARE(q->recordCount(), 3);
    }

    void readOnlyQueryRefusesEditing()
    {
        auto q = items();
        q->close();
        // Set while closed, then reopened.
        q->setReadOnly(true);
        q->open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->edit());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->insert());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->deleteRows({0}));
        // Even assigning a field value is refused, and nothing reaches the table.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->fieldByName("name").setValue("x"));
        QCOMPARE(table().size(), 3);
    }

    // With `zonedAndClock`, also a timestamptz and a time column.
    std::unique_ptr<PgQuery> events(bool zonedAndClock = false)
    {
        // zoned is read as DateTime although its column is timestamptz; clock is a time of day.
        auto q = std::make_unique<PgQuery>("dsEvents");
        q->setConnection(connection.get());
        q->setSQL({zonedAndClock ? "select name, day, at, zoned, clock from events order by name"
                                 : "select name, day, at from events order by name"});
        q->addField({"name", DataType::WideMemo});
        q->addField({"day", DataType::Date});
        q->addField({"at", DataType::DateTime});
        if (zonedAndClock) {
            q->addField({"zoned", DataType::DateTime});
            q->addField({"clock", DataType::Time});
        }
        q->open();
        return q;
    }

    // A row is found by the values it was read with: dates before year 1 go back as the
    // server writes them, with " BC".
    void rowsWithDatesBeforeYearOneCanBeEditedAndDeleted_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("at");
        // "year 1" is the case without " BC".
        QTest::newRow("44 BC") << "0044-03-15 BC" << "0044-03-15 12:30:00.5 BC";
        QTest::newRow("1 BC") << "0001-12-31 BC" << "0001-12-31 23:59:59.999 BC";
        QTest::newRow("first day of the server") << "4713-11-24 BC" << "4713-11-24 00:00:00 BC";
        QTest::newRow("year 1") << "0001-01-01" << "0001-01-01 00:00:00";
    }

    void rowsWithDatesBeforeYearOneCanBeEditedAndDeleted()
    {
        QFETCH(QString, day);
        QFETCH(QString, at);
        sandbox::execute(db, "create table events (name text, day date, at timestamp)");
        sandbox::execute(db, "insert into events values ('a', $1, $2), ('b', $1, $2)", {day, at});
        auto q = events();
        // Renames row 0, which must be found by BC date and timestamp values exactly as read.
        q->fieldByName("name").setValue("renamed");
        q->post();
        QCOMPARE(sandbox::query(db, "select name from events where day = $1 and at = $2 order by name", {day, at}),
                 QList<QStringList>({{"b"}, {"renamed"}}));
        // Only "renamed" remains afterwards.
        q->deleteRows({1});
        QCOMPARE(sandbox::query(db, "select name from events"), QList<QStringList>({{"renamed"}}));
        q->setRecNo(0);
        // Qt's calendar has no year 0, so year -44 is 44 BC, written as "0044-03-15 BC".
        q->fieldByName("day").setValue(QDate(-44, 3, 15));
        q->post();
        QCOMPARE(sandbox::query(db, "select day::text from events"), QList<QStringList>({{"0044-03-15 BC"}}));
    }

    // Dates, date-times and times are held as the server holds them: to the microsecond, at
    // either infinity, 24:00:00, an instant with a time zone read in the program's zone
    // whatever the session's (Tokyo's here). A row holding them is found again after every
    // post.
    void rowsWithExactMomentsCanBeEditedAndDeleted_data()
    {
        // In "program in Bucharest, summer", zoned 2025-06-30 22:59:59.000007 UTC shows as
        // 2025-07-01 01:59:59.000007 at UTC+3; in "program in New York, winter", 04:59:59.999999
        // UTC is 23:59:59.999999 on 2024-12-31, the last microsecond before the new year.
        QTest::addColumn<QByteArray>("zone");  // the program's
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("zoned");
        QTest::addColumn<QString>("clock");
        QTest::newRow("microseconds") << QByteArray("UTC") << "2025-01-31" << "2025-01-31 10:20:30.123456"
                                      << "2025-01-31 10:20:30.654321+00" << "10:20:30.000001";
        QTest::newRow("last microsecond of a day") << QByteArray("UTC") << "1999-12-31" << "1999-12-31 23:59:59.999999"
                                                   << "1969-07-20 20:17:40.000001+00" << "23:59:59.999999";
        QTest::newRow("microseconds before year 1") << QByteArray("UTC") << "0044-03-15 BC" << "0044-03-15 12:30:00.000001 BC"
                                                    << "0001-12-31 23:59:59.999999+00 BC" << "00:00:00";
        QTest::newRow("program in Bucharest, summer") << QByteArray("Europe/Bucharest") << "2025-07-01"
                                                            << "2025-07-01 00:00:00.5" << "2025-06-30 22:59:59.000007+00"
                                                            << "00:00:00.000001";
        QTest::newRow("program in New York, winter") << QByteArray("America/New_York") << "2025-01-01"
                                                          << "2025-01-01 00:00:00.000001" << "2025-01-01 04:59:59.999999+00"
                                                          << "12:00:00.5";
        QTest::newRow("minus infinity") << QByteArray("UTC") << "-infinity" << "-infinity" << "-infinity" << "00:00:00.123456";
        QTest::newRow("infinity") << QByteArray("Europe/Bucharest") << "infinity" << "infinity" << "infinity" << "24:00:00";
    }

    void rowsWithExactMomentsCanBeEditedAndDeleted()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, day);
        QFETCH(QString, at);
        QFETCH(QString, zoned);
        QFETCH(QString, clock);
        const ProgramZone inZone(zone);
        // Sets the session's zone to Tokyo on the program's connection, so the held values must
        // not depend on the session's zone.
        execute(*connection, "set time zone 'Asia/Tokyo'");
        sandbox::execute(db, "create table events (name text, day date, at timestamp, zoned timestamptz, clock time)");
        sandbox::execute(db, "insert into events values ('a', $1, $2, $3, $4), ('b', $1, $2, $3, $4)", {day, at, zoned, clock});
        // Counts rows with this name that still hold every original value exactly; "1" means the
        // row was written back unchanged.
        const auto named = [&](const QString& name) {
            return sandbox::query(db, "select count(*) from events where name = $1 and day = $2 and at = $3 and zoned = $4"
                                      " and clock = $5", {name, day, at, zoned, clock}).first().first();
        };
        auto q = events(true);
        q->fieldByName("name").setValue("renamed");
        QCOMPARE(postError(*q), QString());
        QCOMPARE(named("renamed"), "1");
        // Found again by the values the server returned.
        q->fieldByName("name").setValue("again");
        QCOMPARE(postError(*q), QString());
        QCOMPARE(named("again"), "1");
        // Held exactly: written back as a new row, they are the same values.
        q->setRecNo(1);
        QVariantList held;
        for (const char* field : {"day", "at", "zoned", "clock"})
            held << q->fieldByName(field).value();
        q->insert();
        q->fieldByName("name").setValue("copy");
        for (int f = 0; f < held.size(); ++f)
            q->field(f + 1).setValue(held[f]);
        QCOMPARE(postError(*q), QString());
        QCOMPARE(named("copy"), "1");
        QCOMPARE(deleteError(*q, {0, 2}), QString());  // "again" and "b", the copy standing between them
        QCOMPARE(sandbox::query(db, "select name from events order by name"), QList<QStringList>({{"copy"}}));
    }

    // A value the server gives a new row (now(), to the microsecond) is held as it gave it.
    void aRowWithNowForDefaultsCanBeEditedAndDeleted()
    {
        // now() and clock_timestamp() carry microseconds; the row must be found again by them on
        // the next post and the delete.
        sandbox::execute(db, "create table events (name text, day date default now(), at timestamp default now(),"
                             " zoned timestamptz default clock_timestamp(), clock time default localtime)");
        auto q = events(true);
        q->insert();
        q->fieldByName("name").setValue("new");
        QCOMPARE(postError(*q), QString());
        q->fieldByName("name").setValue("renamed");
        QCOMPARE(postError(*q), QString());
        QCOMPARE(sandbox::query(db, "select name from events"), QList<QStringList>({{"renamed"}}));
        QCOMPARE(deleteError(*q, {0}), QString());
        QCOMPARE(sandbox::query(db, "select count(*) from events").first().first(), "0");
    }

    // The server would read a typed "-0044" as another year than Qt does: typed years start at 1.
    void typedYearsBeforeOneAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Dates are typed in the Romanian form day.month.year; year 0 is refused without the year
        // clause.
        QTest::newRow("date") << "day" << "01.01.-0044" << "'01.01.-0044' is not a valid date value: the year must be 1 or later";
        QTest::newRow("date and time") << "at" << "15.03.-0044 10:00"
                                       << "'15.03.-0044 10:00' is not a valid date value: the year must be 1 or later";
        QTest::newRow("year 0") << "day" << "01.01.0000" << "'01.01.0000' is not a valid date value";
    }

    void typedYearsBeforeOneAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        // Restored to the C locale before QTEST, since a failing QTEST returns at once and would
        // leave the Romanian locale set for later tests.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        sandbox::execute(db, "create table events (name text, day date, at timestamp)");
        sandbox::execute(db, "insert into events values ('a', '2025-01-31', '2025-01-31 10:00')");
        auto q = events();
        QString message;
        try {
            // The typed text is parsed here, so the refusal comes from setValue itself.
            q->fieldByName(field).setValue(typed);
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        QLocale::setDefault(QLocale::c());
        QTEST(message, "message");
    }

    void resultOfTwoTablesCannotBeWritten()
    {
        sandbox::execute(db, "create table units (unit varchar(5), label text)");
        sandbox::execute(db, "insert into units values ('kg', 'kilogram')");
        auto q = std::make_unique<PgQuery>("dsJoined");
        q->setConnection(connection.get());
        // The columns come from two tables, items and units.
        q->setSQL({"select i.name, u.label from items i join units u on u.unit = i.unit"});
        q->addField({"name", DataType::WideString, 200});
        q->addField({"label", DataType::WideMemo});
        q->open();
        q->fieldByName("name").setValue("Renamed");
        // Refused on post, and items keeps Nut's name.
        QVERIFY(postError(*q).contains("do not all come from one table"));
        QCOMPARE(table().last(), "Nut||kg|");
    }
};

QTEST_GUILESS_MAIN(EditingTest)
#include "test_db_editing.moc"
