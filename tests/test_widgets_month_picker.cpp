/*
 * Checks MonthPicker. Under each default locale it shows a date as that locale's month
 * abbreviation, a dot and the year, and it offers a calendar popup. setDate replaces only the date
 * part of a held date-time. dateValue returns the date with no time of day.
 */
#include "widgets/MonthPicker.h"

#include <QTest>

class TestWidgetsMonthPicker : public QObject {
    Q_OBJECT

private slots:
    // Puts the C locale back after every test function, so one row's default locale does not carry
    // into later rows or tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void showsMonthAndYearInTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2025, 3, 15) << "Mar.2025";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << QDate(2025, 3, 15) << "mars.2025";
        // The German abbreviation already ends in a dot, so the separator doubles it, as in
        // "Dez..2024".
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QDate(2024, 12, 31) << "Dez..2024";
        QTest::newRow("Romanian") << QLocale(QLocale::Romanian, QLocale::Romania) << QDate(2025, 1, 1) << "ian..2025";
    }
    void showsMonthAndYearInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        MonthPicker picker;
        picker.setDate(date);
        QCOMPARE(picker.text(), shown);
        QVERIFY(picker.calendarPopup());
    }

    // Setting the date keeps the time of day; the date alone has no fraction.
    void holdsATimeOfDay()
    {
        MonthPicker picker;
        // The held time has milliseconds, so the check below shows that none of the time of day is
        // lost.
        const QDateTime held(QDate(2025, 3, 15), QTime(10, 30, 15, 250));
        picker.setDateTimeValue(TDateTime::fromDateTime(held));
        // Changes only the date; the time 10:30:15.250 must stay.
        picker.setDate(QDate(2025, 5, 20));
        QCOMPARE(picker.dateTimeValue().toDateTime(), QDateTime(QDate(2025, 5, 20), QTime(10, 30, 15, 250)));
        // The date alone compares equal to a value with no time fraction.
        QCOMPARE(picker.dateValue(), TDateTime::fromDate(QDate(2025, 5, 20)));
    }
};

QTEST_MAIN(TestWidgetsMonthPicker)
#include "test_widgets_month_picker.moc"
