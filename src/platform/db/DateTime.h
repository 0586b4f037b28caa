#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMetaType>
#include <QString>

#include <limits>
#include <optional>

// The units and epochs every date conversion shares: the desktop platform counts days from
// 1899-12-30, the server microseconds from 2000-01-01.
namespace dates {
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kMicrosPerDay = kMsecsPerDay * 1000;
constexpr QDate kDesktopEpoch = QDate::fromJulianDay(2415019);  // 1899-12-30
constexpr QDate kServerEpoch = QDate::fromJulianDay(2451545);   // 2000-01-01
constexpr qint64 kDaysFromDesktopToServerEpoch = 36526;
constexpr qint64 kServerEpochUnixMsecs = 946684800000;  // 2000-01-01 00:00 UTC since 1970
}  // namespace dates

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

// A wall time: a date, a date-time or a time of day as the server holds a date, timestamp or
// time column: microseconds since 2000-01-01 00:00 of the wall clock, or one of the server's
// two infinities, which lie beyond every other value. A time of day alone lies on
// 1899-12-30. It belongs to no zone: every wall time is one, a time that a zone skips when
// its clocks go forward included. Rows are found again by these values, so nothing of them
// is rounded away.
struct Moment {
    qint64 micros = 0;

    static constexpr Moment minusInfinity() { return Moment{std::numeric_limits<qint64>::min()}; }
    static constexpr Moment infinity() { return Moment{std::numeric_limits<qint64>::max()}; }
    static Moment fromDays(qint64 daysSince2000);  // throws EDatabaseError beyond the range held
    static Moment fromDate(QDate date);
    static Moment fromDateTime(const QDateTime& dateTime);  // its wall time, to the millisecond

    bool isInfinite() const { return *this == minusInfinity() || *this == infinity(); }
    QDate date() const;               // the day; invalid for an infinity
    // To the millisecond, the wall time in a QDateTime of UTC, which skips no time of day;
    // invalid for an infinity.
    QDateTime toDateTime() const;
    int microsOfSecond() const;       // 0 to 999999
    qint64 msecsSince1899() const;    // floor, days since 1899-12-30 in milliseconds
    QString infinityWord() const;     // "infinity" or "-infinity", as the server writes them

    friend bool operator==(Moment a, Moment b) { return a.micros == b.micros; }
};
Q_DECLARE_METATYPE(Moment)

// An instant, as the server holds a timestamptz column: microseconds since 2000-01-01 00:00
// UTC, or one of the server's two infinities. The program shows and edits it as the wall
// time of the user's zone, the program's local time zone, and sends it back in UTC, so the
// zone of the server's session never matters.
struct Instant {
    qint64 micros = 0;

    static constexpr Instant minusInfinity() { return Instant{std::numeric_limits<qint64>::min()}; }
    static constexpr Instant infinity() { return Instant{std::numeric_limits<qint64>::max()}; }
    bool isInfinite() const { return *this == minusInfinity() || *this == infinity(); }

    friend bool operator==(Instant a, Instant b) { return a.micros == b.micros; }
};
Q_DECLARE_METATYPE(Instant)

// The wall time of an instant in the user's zone; an infinity stays one.
Moment wallTimeOf(Instant instant);

// The instant that a wall time of the user's zone names; an infinity stays one. In the hour
// that repeats when the clocks go back it is the later of the two, as the server reads it. A wall time that the
// zone skips when the clocks go forward is read with the offset in force before the skip,
// as the server reads it: 03:30 in a zone that jumps from 03:00 to 04:00 is the instant
// shown as 04:30.
Instant instantOf(Moment wallTime);

// A date or date-time value held in a QVariant as a wall time: a QDate, the date and time
// of a QDateTime, a Moment, or an Instant's wall time in the user's zone.
std::optional<Moment> momentOf(const QVariant& value);

// A date or date-time value held in a QVariant as an instant: an Instant, or any other
// value momentOf() reads as the instant its wall time names in the user's zone.
std::optional<Instant> instantOf(const QVariant& value);

// Milliseconds since 1899-12-30 of a date.
qint64 msecsFromDate(QDate date);

// The server's words for the infinities, read back: "infinity", "+infinity", "-infinity"
// in any letter case; nullopt for other text.
std::optional<Moment> infinityOf(const QString& text);
