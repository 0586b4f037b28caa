#include "db/DateTime.h"
#include "support/ProgramZone.h"

#include <QTest>

#include <cmath>

// Date-time values computed without a server.
class DateTimeTest : public QObject {
    Q_OBJECT

    // Microseconds since 2000-01-01 00:00 of an ISO date and time ("2025-10-26T00:30:00"),
    // read as UTC whatever the program's zone.
    static qint64 micros(const QString& iso)
    {
        return (QDateTime::fromString(iso + 'Z', Qt::ISODateWithMs).toMSecsSinceEpoch() - 946684800000) * 1000;
    }

private slots:
    // A month runs from its first day at 00:00 to its last at 23:59:59.999, counted in days
    // since 1899-12-30.
    void monthBounds_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");  // its whole day
        QTest::newRow("February 2023") << QDate(2023, 2, 14) << 44958.0 << 44985.0;
        QTest::newRow("February 2024") << QDate(2024, 2, 1) << 45323.0 << 45351.0;
        QTest::newRow("February 2100") << QDate(2100, 2, 28) << 73082.0 << 73109.0;
        QTest::newRow("February 2000") << QDate(2000, 2, 29) << 36557.0 << 36585.0;
        QTest::newRow("December") << QDate(2025, 12, 31) << 45992.0 << 46022.0;
    }

    void monthBounds()
    {
        QFETCH(QDate, day);
        QFETCH(double, first);
        QFETCH(double, last);
        QCOMPARE(startOfTheMonth(day).value, first);
        const TDateTime end = endOfTheMonth(day);
        QCOMPARE(std::trunc(end.value), last);
        QCOMPARE(end.msecsOfDay(), 86399999);
    }

    // An instant shows as the wall time of the user's zone; a wall time typed there names
    // the later instant in the hour that repeats, as the server reads it, and one that the
    // zone skips is read with the offset in force before the skip. Every instant comes back
    // from its wall time but the earlier one of a repeated hour.
    void instantsAndWallTimes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("wall");     // as typed
        QTest::addColumn<QString>("instant");  // in UTC
        QTest::addColumn<QString>("shown");    // the instant's wall time
        QTest::addColumn<bool>("repeated");    // an hour earlier shows the same
        QTest::newRow("Bucharest, ordinary") << QByteArray("Europe/Bucharest") << "2025-07-01T12:00:00.250"
                                             << "2025-07-01T09:00:00.250" << "2025-07-01T12:00:00.250" << false;
        QTest::newRow("Bucharest, repeated hour") << QByteArray("Europe/Bucharest") << "2025-10-26T03:30:00"
                                                  << "2025-10-26T01:30:00" << "2025-10-26T03:30:00" << true;
        QTest::newRow("Bucharest, last of the repeated hour") << QByteArray("Europe/Bucharest") << "2025-10-26T03:59:59.999"
                                                              << "2025-10-26T01:59:59.999" << "2025-10-26T03:59:59.999" << true;
        QTest::newRow("Bucharest, after the repeated hour") << QByteArray("Europe/Bucharest") << "2025-10-26T04:00:00"
                                                            << "2025-10-26T02:00:00" << "2025-10-26T04:00:00" << false;
        QTest::newRow("Bucharest, skipped hour") << QByteArray("Europe/Bucharest") << "2025-03-30T03:30:00"
                                                 << "2025-03-30T01:30:00" << "2025-03-30T04:30:00" << false;
        QTest::newRow("Bucharest, start of the skipped hour") << QByteArray("Europe/Bucharest") << "2025-03-30T03:00:00"
                                                              << "2025-03-30T01:00:00" << "2025-03-30T04:00:00" << false;
        QTest::newRow("Bucharest, before the skipped hour") << QByteArray("Europe/Bucharest") << "2025-03-30T02:59:59.999"
                                                            << "2025-03-30T00:59:59.999" << "2025-03-30T02:59:59.999" << false;
        QTest::newRow("New York, repeated hour") << QByteArray("America/New_York") << "2025-11-02T01:30:00"
                                                 << "2025-11-02T06:30:00" << "2025-11-02T01:30:00" << true;
        QTest::newRow("New York, skipped hour") << QByteArray("America/New_York") << "2025-03-09T02:30:00"
                                                << "2025-03-09T07:30:00" << "2025-03-09T03:30:00" << false;
        QTest::newRow("New York, winter midnight") << QByteArray("America/New_York") << "2025-01-01T00:00:00"
                                                   << "2025-01-01T05:00:00" << "2025-01-01T00:00:00" << false;
        QTest::newRow("UTC") << QByteArray("UTC") << "2025-03-30T03:30:00" << "2025-03-30T03:30:00" << "2025-03-30T03:30:00" << false;
    }

    void instantsAndWallTimes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, wall);
        QFETCH(QString, instant);
        QFETCH(QString, shown);
        const ProgramZone inZone(zone);
        // A microsecond more shows that nothing is rounded away.
        QCOMPARE(instantOf(Moment{micros(wall) + 1}).micros, micros(instant) + 1);
        QCOMPARE(wallTimeOf(Instant{micros(instant) + 1}).micros, micros(shown) + 1);
        QFETCH(bool, repeated);
        QCOMPARE(wallTimeOf(Instant{micros(instant) - 3600000000}).micros == micros(shown), repeated);
    }

    void infinitiesStayInfinite()
    {
        QCOMPARE(instantOf(Moment::infinity()), Instant::infinity());
        QCOMPARE(instantOf(Moment::minusInfinity()), Instant::minusInfinity());
        QCOMPARE(wallTimeOf(Instant::infinity()), Moment::infinity());
        QCOMPARE(wallTimeOf(Instant::minusInfinity()), Moment::minusInfinity());
    }

    // A wall time that a zone skips is still a date and a time of day.
    void wallTimesHaveNoGaps()
    {
        const ProgramZone inZone("Europe/Bucharest");
        const QDateTime skipped = Moment{micros("2025-03-30T03:30:00.250")}.toDateTime();
        QCOMPARE(skipped.date(), QDate(2025, 3, 30));
        QCOMPARE(skipped.time(), QTime(3, 30, 0, 250));
    }
};

QTEST_GUILESS_MAIN(DateTimeTest)
#include "test_db_date_time.moc"
