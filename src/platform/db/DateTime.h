#pragma once
#include <QDate>
#include <QDateTime>

// The desktop platform's date-time value: days since 1899-12-30 as a double, the time
// of day as the fraction. Conversions are exact to the millisecond.
struct TDateTime {
    double value = 0.0;

    static TDateTime fromDate(QDate date);
    static TDateTime fromDateTime(const QDateTime& dateTime);  // local wall time, no zone shift
    QDate date() const;                // the whole day
    QDateTime toDateTime() const;      // local wall time
    qint64 msecsOfDay() const;

    friend bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
};

// First and last moment of the month that holds the given day:
// 00:00:00.000 on the first day and 23:59:59.999 on the last.
TDateTime startOfTheMonth(QDate day);
TDateTime endOfTheMonth(QDate day);

// The year of a date or of a moment; 0 for an invalid one. Qt counts 44 BC as -44.
inline int yearOf(QDate date)
{
    return date.year();
}
inline int yearOf(const QDateTime& moment)
{
    return moment.date().year();
}
