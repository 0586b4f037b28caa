#include "db/DateTime.h"

#include "app/Exception.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;
}

TDateTime TDateTime::fromDate(QDate date)
{
    return TDateTime{double(kEpoch.daysTo(date))};
}

TDateTime TDateTime::fromDateTime(const QDateTime& dateTime)
{
    const double days = double(kEpoch.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // Before the epoch the fraction still counts forward from midnight (platform rule).
    return TDateTime{days < 0 ? days - fraction : days + fraction};
}

QDate TDateTime::date() const
{
    return kEpoch.addDays(qint64(std::trunc(value)));
}

qint64 TDateTime::msecsOfDay() const
{
    const double fraction = std::fabs(value - std::trunc(value));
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
    return TDateTime::fromDateTime(QDateTime(last, QTime(23, 59, 59, 999)));
}

namespace {
constexpr qint64 kMicrosPerDay = kMsecsPerDay * 1000;
constexpr qint64 kDaysFrom1899To2000 = 36526;
const QDate kServerEpoch(2000, 1, 1);

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b < 0) ? q - 1 : q;
}

// QVariant::toDateTime() and toDate() read a Moment too.
[[maybe_unused]] const bool kConvertersRegistered = QMetaType::registerConverter<Moment, QDateTime>(&Moment::toDateTime)
                                && QMetaType::registerConverter<Moment, QDate>(&Moment::date);
}  // namespace

Moment Moment::fromDays(qint64 daysSince2000)
{
    // The server's dates reach further into the future than microseconds can count.
    constexpr qint64 kLastDay = std::numeric_limits<qint64>::max() / kMicrosPerDay - 1;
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
    return Moment{fromDate(dateTime.date()).micros + qint64(dateTime.time().msecsSinceStartOfDay()) * 1000};
}

Moment Moment::fromUtcMicros(qint64 microsSince2000)
{
    const qint64 utcMsecs = floorDiv(microsSince2000, 1000) + kServerEpoch.startOfDay(Qt::UTC).toMSecsSinceEpoch();
    const int offset = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::LocalTime).offsetFromUtc();
    return Moment{microsSince2000 + qint64(offset) * 1000000};
}

QDate Moment::date() const
{
    return isInfinite() ? QDate() : kServerEpoch.addDays(floorDiv(micros, kMicrosPerDay));
}

QDateTime Moment::toDateTime() const
{
    if (isInfinite())
        return QDateTime();
    const qint64 msecsOfDay = floorDiv(micros - floorDiv(micros, kMicrosPerDay) * kMicrosPerDay, 1000);
    return QDateTime(date(), QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)));
}

int Moment::microsOfSecond() const
{
    return int(micros - floorDiv(micros, 1000000) * 1000000);
}

qint64 Moment::msecsSince1899() const
{
    return floorDiv(micros, 1000) + kDaysFrom1899To2000 * kMsecsPerDay;
}

QString Moment::infinityWord() const
{
    return *this == minusInfinity() ? QStringLiteral("-infinity") : QStringLiteral("infinity");
}

int Moment::utcOffsetSeconds() const
{
    return isInfinite() ? 0 : toDateTime().offsetFromUtc();
}

std::optional<Moment> momentOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return Moment::fromDate(value.toDate());
    case QMetaType::QDateTime: return Moment::fromDateTime(value.toDateTime());
    default:
        if (value.typeId() == qMetaTypeId<Moment>())
            return value.value<Moment>();
        return std::nullopt;
    }
}

std::optional<Moment> infinityOf(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("infinity") || word == QLatin1String("+infinity"))
        return Moment::infinity();
    if (word == QLatin1String("-infinity"))
        return Moment::minusInfinity();
    return std::nullopt;
}
