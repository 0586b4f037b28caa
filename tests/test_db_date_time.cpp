#include "db/DateTime.h"

#include <QTest>

// Date-time values computed without a server.
class DateTimeTest : public QObject {
    Q_OBJECT

private slots:
    // A month runs from its first day at 00:00 to its last at 23:59:59.999.
    void monthBounds_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("last");
        QTest::newRow("February 2023") << QDate(2023, 2, 14) << QDate(2023, 2, 28);
        QTest::newRow("February 2024") << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("February 2100") << QDate(2100, 2, 28) << QDate(2100, 2, 28);
        QTest::newRow("February 2000") << QDate(2000, 2, 29) << QDate(2000, 2, 29);
        QTest::newRow("December") << QDate(2025, 12, 31) << QDate(2025, 12, 31);
    }

    void monthBounds()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, last);
        QCOMPARE(startOfTheMonth(day).toDateTime(), QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0)));
        QCOMPARE(endOfTheMonth(day).toDateTime(), QDateTime(last, QTime(23, 59, 59, 999)));
    }
};

QTEST_GUILESS_MAIN(DateTimeTest)
#include "test_db_date_time.moc"
