#include "db/DateTime.h"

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
