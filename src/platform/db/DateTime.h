#pragma once
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <limits>
#include <optional>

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

// A date or a date-time as the server holds it: microseconds since 2000-01-01 00:00 of the
// wall clock, or one of the server's two infinities, which lie beyond every other value. A
// time of day alone lies on 1899-12-30. Rows are found again by these values, so nothing of
// them is rounded away.
struct Moment {
    qint64 micros = 0;

    static constexpr Moment minusInfinity() { return Moment{std::numeric_limits<qint64>::min()}; }
    static constexpr Moment infinity() { return Moment{std::numeric_limits<qint64>::max()}; }
    static Moment fromDays(qint64 daysSince2000);  // throws EDatabaseError beyond the range held
    static Moment fromDate(QDate date);
    static Moment fromDateTime(const QDateTime& dateTime);  // its wall time, to the millisecond
    static Moment fromUtcMicros(qint64 microsSince2000);    // the local wall time of that instant

    bool isInfinite() const { return *this == minusInfinity() || *this == infinity(); }
    QDate date() const;               // the day; invalid for an infinity
    QDateTime toDateTime() const;     // to the millisecond, local wall time; invalid for an infinity
    int microsOfSecond() const;       // 0 to 999999
    qint64 msecsSince1899() const;    // floor, days since 1899-12-30 in milliseconds
    QString infinityWord() const;     // "infinity" or "-infinity", as the server writes them
    int utcOffsetSeconds() const;     // of the local zone at this wall time

    friend bool operator==(Moment a, Moment b) { return a.micros == b.micros; }
};
Q_DECLARE_METATYPE(Moment)

// A date or date-time value held in a QVariant (QDate, QDateTime or Moment) as a Moment.
std::optional<Moment> momentOf(const QVariant& value);

// The server's words for the infinities, read back: "infinity", "+infinity", "-infinity"
// in any letter case; nullopt for other text.
std::optional<Moment> infinityOf(const QString& text);
