/*
 * Converts between three time scales. TDateTime is a double of days since the desktop epoch, with
 * the time of day as its fraction. Moment is wall-time microseconds since the server epoch, and
 * Instant is UTC microseconds since the same epoch. Instants become wall time through the user's
 * local zone offset, and wall times become instants by trying the offsets around them. Converters
 * registered at static initialisation let QVariant turn Moments and Instants into QDate and
 * QDateTime.
 */
#include "db/DateTime.h"

#include "app/Exception.h"

#include <cmath>

using dates::kMicrosPerDay;
using dates::kMsecsPerDay;

TDateTime TDateTime::fromDate(QDate date)
{
    return TDateTime{double(dates::kDesktopEpoch.daysTo(date))};
}

TDateTime TDateTime::fromDateTime(const QDateTime& dateTime)
{
    const double days = double(dates::kDesktopEpoch.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // Before the epoch the fraction still counts forward from midnight (platform rule).
    return TDateTime{days < 0 ? days - fraction : days + fraction};
}

QDate TDateTime::date() const
{
    // trunc keeps the sign rule above: -1.25 is day -1.
    return dates::kDesktopEpoch.addDays(qint64(std::trunc(value)));
}

qint64 TDateTime::msecsOfDay() const
{
    const double fraction = std::fabs(value - std::trunc(value));
    // The magnitude reads -1.25 as 06:00. The clamp keeps a fraction that rounds up to a whole day
    // at 23:59:59.999.
    return std::min<qint64>(std::llround(fraction * kMsecsPerDay), kMsecsPerDay - 1);
}

QDateTime TDateTime::toDateTime() const
{
    return QDateTime(date(), QTime::fromMSecsSinceStartOfDay(int(msecsOfDay())));
}

TDateTime startOfTheMonth(QDate day)
{
    return TDateTime::fromDate(QDate(day.year(), day.month(), 1));
}

TDateTime endOfTheMonth(QDate day)
{
    const QDate last(day.year(), day.month(), day.daysInMonth());
    // The month's last millisecond, so a range ending here includes any time on its last day.
    return TDateTime::fromDateTime(QDateTime(last, QTime(23, 59, 59, 999)));
}

namespace {
using dates::kServerEpoch;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    // Rounds toward minus infinity, unlike /: floorDiv(-1, 1000) is -1 where -1/1000 is 0, so a
    // time just before the epoch falls on the day before.
    return (a % b < 0) ? q - 1 : q;
}

QDateTime localDateTimeOf(Instant instant)
{
    // Floored to milliseconds and shifted from the server epoch to the Unix epoch before the local
    // zone applies.
    return instant.isInfinite() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(
        floorDiv(instant.micros, 1000) + dates::kServerEpochUnixMsecs, Qt::LocalTime);
}

// QVariant::toDateTime() and toDate() read a Moment and an Instant too: an instant as the
// user's zone shows it.
[[maybe_unused]] const bool kConvertersRegistered = QMetaType::registerConverter<Moment, QDateTime>(&Moment::toDateTime)
                                && QMetaType::registerConverter<Moment, QDate>(&Moment::date)
                                && QMetaType::registerConverter<Instant, QDateTime>(&localDateTimeOf)
                                && QMetaType::registerConverter<Instant, QDate>([](Instant i) { return wallTimeOf(i).date(); });

// The user's zone's offset from UTC, in seconds, at an instant.
int offsetAt(qint64 utcMicros)
{
    return localDateTimeOf(Instant{utcMicros}).offsetFromUtc();
}
}  // namespace

Moment Moment::fromDays(qint64 daysSince2000)
{
    // The server's dates reach further into the future than microseconds can count.
    constexpr qint64 kLastDay = std::numeric_limits<qint64>::max() / kMicrosPerDay - 1;
    // The -1 leaves room for up to a day of time added by fromDateTime, so neither the product
    // below nor that sum overflows.
    if (daysSince2000 > kLastDay || daysSince2000 < -kLastDay)
        throw EDatabaseError(QStringLiteral("A date beyond the year %1 cannot be held").arg(kServerEpoch.addDays(kLastDay).year()));
    return Moment{daysSince2000 * kMicrosPerDay};
}

Moment Moment::fromDate(QDate date)
{
    return fromDays(kServerEpoch.daysTo(date));
}

Moment Moment::fromDateTime(const QDateTime& dateTime)
{
    // The time is added at millisecond precision, the finest QTime holds.
    return Moment{fromDate(dateTime.date()).micros + qint64(dateTime.time().msecsSinceStartOfDay()) * 1000};
}

QDate Moment::date() const
{
    // Flooring puts -1 µs on the day before the epoch.
    return isInfinite() ? QDate() : kServerEpoch.addDays(floorDiv(micros, kMicrosPerDay));
}

QDateTime Moment::toDateTime() const
{
    if (isInfinite())
        return QDateTime();
    // Microseconds past that day's midnight, floored to whole milliseconds.
    const qint64 msecsOfDay = floorDiv(micros - floorDiv(micros, kMicrosPerDay) * kMicrosPerDay, 1000);
    // Marked UTC so that Qt applies no zone shift to the wall time.
    return QDateTime(date(), QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)), Qt::UTC);
}

int Moment::microsOfSecond() const
{
    // Always 0 to 999999, also before the epoch.
    return int(micros - floorDiv(micros, 1000000) * 1000000);
}

qint64 Moment::msecsSince1899() const
{
    // Shifted from the server epoch to the desktop one by a whole number of days.
    return floorDiv(micros, 1000) + dates::kDaysFromDesktopToServerEpoch * kMsecsPerDay;
}

QString Moment::infinityWord() const
{
    // Anything other than minus infinity yields "infinity", so this is for infinite Moments only.
    return *this == minusInfinity() ? QStringLiteral("-infinity") : QStringLiteral("infinity");
}

Moment wallTimeOf(Instant instant)
{
    if (instant.isInfinite())
        return instant == Instant::infinity() ? Moment::infinity() : Moment::minusInfinity();
    // Wall time is the instant plus the zone's offset at that instant.
    return Moment{instant.micros + qint64(offsetAt(instant.micros)) * 1000000};
}

Instant instantOf(Moment wallTime)
{
    if (wallTime.isInfinite())
        return wallTime == Moment::infinity() ? Instant::infinity() : Instant::minusInfinity();
    // A zone has at most two offsets about one wall time: those of the day before and the
    // day after. Each names an instant; it is one when that offset is in force there.
    const qint64 wall = wallTime.micros;
    // At a time when the clocks go back, both offsets give valid instants and the later one is
    // kept. At an ordinary time, both give the same instant.
    const int before = offsetAt(wall - kMicrosPerDay), after = offsetAt(wall + kMicrosPerDay);
    std::optional<qint64> latest;
    for (const int offset : {before, after}) {
        const qint64 instant = wall - qint64(offset) * 1000000;
        if (offsetAt(instant) == offset && (!latest || instant > *latest))
            latest = instant;
    }
    if (latest)
        return Instant{*latest};
    // Skipped by the zone: the offset in force at the earlier of the two readings is the
    // one from before the clocks went forward.
    const int skippedFrom = offsetAt(wall - qint64(std::max(before, after)) * 1000000);
    return Instant{wall - qint64(skippedFrom) * 1000000};
}

std::optional<Moment> momentOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return Moment::fromDate(value.toDate());
    // The date and clock time are taken as given; the QDateTime's own zone is not applied.
    case QMetaType::QDateTime: return Moment::fromDateTime(value.toDateTime());
    default:
        if (value.typeId() == qMetaTypeId<Moment>())
            return value.value<Moment>();
        if (value.typeId() == qMetaTypeId<Instant>())
            return wallTimeOf(value.value<Instant>());
        return std::nullopt;
    }
}

std::optional<Instant> instantOf(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<Instant>())
        return value.value<Instant>();
    // Any other date kind is taken as wall time and resolved through the local zone.
    if (const auto wallTime = momentOf(value))
        return instantOf(*wallTime);
    return std::nullopt;
}

qint64 msecsFromDate(QDate date)
{
    // Days since the desktop epoch in milliseconds, the scale of msecsSince1899.
    return dates::kDesktopEpoch.daysTo(date) * kMsecsPerDay;
}

std::optional<Moment> infinityOf(const QString& text)
{
    // Surrounding space and letter case are ignored.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("infinity") || word == QLatin1String("+infinity"))
        return Moment::infinity();
    if (word == QLatin1String("-infinity"))
        return Moment::minusInfinity();
    return std::nullopt;
}
