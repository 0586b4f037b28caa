#include "app/Exception.h"
#include "db/PgQuery.h"
#include "db/Statement.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "support/Connections.h"
#include "support/MessageCapture.h"
#include "support/ProgramZone.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <optional>

// Dates and times through the user's time zone, across the hour that repeats when the
// clocks go back and the hour they skip when they go forward. A timestamptz value is an
// instant: the grid shows and takes it in the user's zone, and a row holding one is found
// by the instant itself. A timestamp or a date is a wall time, shown whole even where the
// user's zone skips it. The server's session runs in yet another zone, so that nothing
// depends on the two matching.
Q_DECLARE_METATYPE(DataType)

class TimeZonesTest : public QObject {
    Q_OBJECT

    QString db;
    std::unique_ptr<PgConnection> connection;
    std::optional<MessageCapture> boxes;

    enum Column { Name, At };

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        db = sandbox::createCompanyDatabase();
    }

    void init()
    {
        connection = sandboxConnection(db);
        execute(*connection, "set time zone 'Asia/Tokyo'");
        sandbox::execute(db, "drop table if exists events");
        boxes.emplace();
    }

    void cleanup()
    {
        connection.reset();
        boxes.reset();
    }

    // Three rows a, b, c (the values of a timestamptz column given in UTC). Through the
    // grid, a's name is changed and `typed` goes into its value (none: the name alone), then
    // b is deleted. On the server a holds `edited` and c stays as it was.
    void theIntendedRowsChange_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("type");
        QTest::addColumn<DataType>("field");
        QTest::addColumn<QStringList>("values");  // a, b, c
        QTest::addColumn<QStringList>("shown");   // a, b, c in the grid
        QTest::addColumn<QString>("editor");      // a in its editor
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("edited");

        // Bucharest goes from 03:00 to 04:00 on 30 March 2025 (01:00 UTC) and back from
        // 04:00 to 03:00 on 26 October 2025 (01:00 UTC).
        const QByteArray bucharest("Europe/Bucharest");
        QTest::newRow("Bucharest, instant in the repeated hour")
            << bucharest << "timestamptz" << DataType::DateTime
            << QStringList{"2025-10-26 00:30:00", "2025-10-26 01:30:00", "2025-10-26 02:30:00"}
            << QStringList{"26.10.2025 03:30", "26.10.2025 03:30", "26.10.2025 04:30"} << "26.10.2025 03:30:00"
            << "26.10.2025 03:45" << "2025-10-26 01:45:00";
        QTest::newRow("Bucharest, later instant of the repeated hour, name alone")
            << bucharest << "timestamptz" << DataType::DateTime
            << QStringList{"2025-10-26 01:30:00", "2025-10-26 00:30:00", "2025-10-26 00:30:00"}
            << QStringList{"26.10.2025 03:30", "26.10.2025 03:30", "26.10.2025 03:30"} << "26.10.2025 03:30:00"
            << QString() << "2025-10-26 01:30:00";
        QTest::newRow("Bucharest, instant typed in the skipped hour")
            << bucharest << "timestamptz" << DataType::DateTime
            << QStringList{"2025-03-30 00:30:00", "2025-03-30 01:30:00", "2025-03-30 00:59:59.999999"}
            << QStringList{"30.03.2025 02:30", "30.03.2025 04:30", "30.03.2025 02:59"} << "30.03.2025 02:30:00"
            << "30.03.2025 03:30" << "2025-03-30 01:30:00";
        QTest::newRow("Bucharest, ordinary instants")
            << bucharest << "timestamptz" << DataType::DateTime
            << QStringList{"2025-07-01 09:00:00.25", "2025-01-15 10:00:00", "2025-07-01 09:00:00.250001"}
            << QStringList{"01.07.2025 12:00", "15.01.2025 12:00", "01.07.2025 12:00"} << "01.07.2025 12:00:00.250"
            << "15.01.2025 12:30:00.5" << "2025-01-15 10:30:00.5";
        QTest::newRow("Bucharest, wall time in the skipped hour")
            << bucharest << "timestamp" << DataType::DateTime
            << QStringList{"2025-03-30 03:30:00.25", "2025-03-30 03:30:00.5", "2025-03-30 03:00:00"}
            << QStringList{"30.03.2025 03:30", "30.03.2025 03:30", "30.03.2025 03:00"} << "30.03.2025 03:30:00.250"
            << "30.03.2025 03:59:59.999999" << "2025-03-30 03:59:59.999999";
        QTest::newRow("Bucharest, wall time in the repeated hour")
            << bucharest << "timestamp" << DataType::DateTime
            << QStringList{"2025-10-26 03:30:00", "2025-10-26 03:30:00.000001", "2025-10-26 04:00:00"}
            << QStringList{"26.10.2025 03:30", "26.10.2025 03:30", "26.10.2025 04:00"} << "26.10.2025 03:30:00"
            << "26.10.2025 03:15" << "2025-10-26 03:15:00";
        QTest::newRow("Bucharest, instant held as a date")
            << bucharest << "timestamptz" << DataType::Date
            << QStringList{"2025-10-25 21:30:00", "2025-10-25 20:30:00", "2025-10-26 22:00:00"}
            << QStringList{"26.10.2025", "25.10.2025", "27.10.2025"} << "26.10.2025" << "27.10.2025" << "2025-10-26 22:00:00";
        QTest::newRow("Bucharest, dates of the changes")
            << bucharest << "date" << DataType::Date
            << QStringList{"2025-03-30", "2025-10-26", "2025-03-30"}
            << QStringList{"30.03.2025", "26.10.2025", "30.03.2025"} << "30.03.2025" << "26.10.2025" << "2025-10-26";

        // New York goes from 02:00 to 03:00 on 9 March 2025 (07:00 UTC) and back from 02:00
        // to 01:00 on 2 November 2025 (06:00 UTC).
        const QByteArray newYork("America/New_York");
        QTest::newRow("New York, instant in the repeated hour")
            << newYork << "timestamptz" << DataType::DateTime
            << QStringList{"2025-11-02 05:30:00", "2025-11-02 06:30:00", "2025-11-02 04:30:00"}
            << QStringList{"02.11.2025 01:30", "02.11.2025 01:30", "02.11.2025 00:30"} << "02.11.2025 01:30:00"
            << "02.11.2025 01:45" << "2025-11-02 06:45:00";
        QTest::newRow("New York, instant typed in the skipped hour")
            << newYork << "timestamptz" << DataType::DateTime
            << QStringList{"2025-03-09 06:30:00", "2025-03-09 07:30:00", "2025-03-09 07:00:00"}
            << QStringList{"09.03.2025 01:30", "09.03.2025 03:30", "09.03.2025 03:00"} << "09.03.2025 01:30:00"
            << "09.03.2025 02:30" << "2025-03-09 07:30:00";
        QTest::newRow("New York, instants about midnight")
            << newYork << "timestamptz" << DataType::DateTime
            << QStringList{"2025-01-01 04:59:59.999999", "2025-01-01 05:00:00", "2024-12-31 05:00:00"}
            << QStringList{"31.12.2024 23:59", "01.01.2025 00:00", "31.12.2024 00:00"} << "31.12.2024 23:59:59.999999"
            << "01.01.2025 00:00:00.000001" << "2025-01-01 05:00:00.000001";
        QTest::newRow("New York, wall time in the skipped hour")
            << newYork << "timestamp" << DataType::DateTime
            << QStringList{"2025-03-09 02:30:00.25", "2025-03-09 02:30:00.75", "2025-03-09 02:00:00"}
            << QStringList{"09.03.2025 02:30", "09.03.2025 02:30", "09.03.2025 02:00"} << "09.03.2025 02:30:00.250"
            << "09.03.2025 02:45" << "2025-03-09 02:45:00";
        QTest::newRow("New York, dates of the changes")
            << newYork << "date" << DataType::Date
            << QStringList{"2025-03-09", "2025-11-02", "2025-03-09"}
            << QStringList{"09.03.2025", "02.11.2025", "09.03.2025"} << "09.03.2025" << "02.11.2025" << "2025-11-02";
    }

    void theIntendedRowsChange()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        QFETCH(QString, typed);
        const ProgramZone inZone(zone);
        const bool instants = type == "timestamptz";
        sandbox::execute(db, "create table events (name text, at " + type + ")");
        const QString given = instants ? "$%1::timestamp at time zone 'UTC'" : "$%1::" + type;
        sandbox::execute(db, QString("insert into events values ('a', %1), ('b', %2), ('c', %3)").arg(given.arg(1), given.arg(2), given.arg(3)),
                         values);

        QFETCH(DataType, field);
        const auto query = makeQuery("dsEvents", connection.get(), {"select name, at from events order by name"},
                                     {{"name", DataType::WideMemo}, {"at", field}});
        DataGrid grid;
        GridTableView* view = grid.view();
        showQuery(*view, *query);
        grid.resize(600, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        query->open();

        QStringList shown;
        for (int row = 0; row < 3; ++row)
            shown << view->model()->index(row, At).data().toString();
        QTEST(shown, "shown");

        query->fieldByName("name").setValue("a edited");
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, At));
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view->gridDelegate()->openEditor());
        QVERIFY(editor);
        QTEST(editor->text(), "editor");
        if (!typed.isNull()) {
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        QTest::keyClick(editor, Qt::Key_Down);  // leaving the row posts it
        QCOMPARE(boxes->messages, QStringList());
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QString refused;
        try {
            query->deleteRows({1});
        } catch (const EDatabaseError& e) {
            refused = e.message();
        }
        QCOMPARE(refused, QString());

        const QString read = instants ? "(at at time zone 'UTC')::text" : "at::text";
        QFETCH(QString, edited);
        QCOMPARE(sandbox::query(db, "select name, " + read + " from events order by name"),
                 QList<QStringList>({{"a edited", edited}, {"c", values[2]}}));
    }

    // A value copied between a timestamp and a timestamptz column keeps what it shows: the
    // instant goes as its wall time in the user's zone, the wall time as the instant it
    // names there.
    void valuesCrossBetweenWallTimesAndInstants()
    {
        const ProgramZone inZone("Europe/Bucharest");
        sandbox::execute(db, "create table events (name text, at timestamp, zoned timestamptz)");
        sandbox::execute(db, "insert into events values ('a', '2025-03-30 03:30', '2025-10-26 01:30+00')");
        PgQuery query("dsEvents");
        query.setConnection(connection.get());
        query.setSQL({"select name, at, zoned from events"});
        query.addField({"name", DataType::WideMemo});
        query.addField({"at", DataType::DateTime});
        query.addField({"zoned", DataType::DateTime});
        query.open();
        const QVariant at = query.fieldByName("at").value();
        query.fieldByName("at").setValue(query.fieldByName("zoned").value());
        query.fieldByName("zoned").setValue(at);
        query.post();
        QCOMPARE(sandbox::query(db, "select at::text, (zoned at time zone 'UTC')::text from events"),
                 QList<QStringList>({{"2025-10-26 03:30:00", "2025-03-30 01:30:00"}}));
    }
};

QTEST_MAIN(TimeZonesTest)
#include "test_db_time_zones.moc"
