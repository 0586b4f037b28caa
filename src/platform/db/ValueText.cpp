#include "db/ValueText.h"

#include <QDateTime>

#include <charconv>
#include <cstdlib>
#include <cmath>

namespace {
QByteArray floatText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;  // shortest that reads back exactly
    return QByteArray(buffer, int(end - buffer));
}

// The date as the server writes it; "yyyy-MM-dd" followed by `time`, and " BC" for a
// year before 1 (Qt's year -44 is the server's 0044 BC).
QByteArray dateText(QDate date, const QByteArray& time = QByteArray())
{
    const QByteArray text = QByteArray::number(std::abs(date.year())).rightJustified(4, '0') + '-'
                          + QByteArray::number(date.month()).rightJustified(2, '0') + '-'
                          + QByteArray::number(date.day()).rightJustified(2, '0') + time;
    return date.year() < 1 ? text + " BC" : text;
}

// "HH:mm:ss", then the fraction of the second to the microsecond when there is one.
QByteArray timeText(QTime time, int microsOfSecond)
{
    QByteArray text = time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    if (microsOfSecond != 0)
        text += '.' + QByteArray::number(microsOfSecond).rightJustified(6, '0');
    return text;
}

// A wall time as the server writes a timestamp: the date and the time of day, to the
// microsecond.
QByteArray momentText(Moment moment)
{
    if (moment.isInfinite())
        return moment.infinityWord().toLatin1();
    const QDateTime wallTime = moment.toDateTime();
    return dateText(wallTime.date(), ' ' + timeText(wallTime.time(), moment.microsOfSecond()));
}

// An instant as its wall time in UTC, marked "+00": a timestamptz column reads the instant
// itself, whatever zone the session has.
QByteArray instantText(Instant instant)
{
    if (instant.isInfinite())
        return momentText(wallTimeOf(instant));
    const QDateTime utc = Moment{instant.micros}.toDateTime();
    return dateText(utc.date(), ' ' + timeText(utc.time(), Moment{instant.micros}.microsOfSecond()) + "+00");
}
}  // namespace

QByteArray serverTextOf(const QVariant& value)
{
    if (value.isNull())
        return QByteArray();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dateText(dt.date(), ' ' + timeText(dt.time(), dt.time().msec() * 1000));
    }
    default: {
        if (value.typeId() == qMetaTypeId<Moment>())
            return momentText(value.value<Moment>());
        if (value.typeId() == qMetaTypeId<Instant>())
            return instantText(value.value<Instant>());
        QByteArray text = value.toString().toUtf8();
        return text.isNull() ? QByteArray("") : text;
    }
    }
}

QByteArray timeOfDayText(Moment timeOfDay)
{
    // The end of 1899-12-30 is 24:00:00; any other moment gives its time within its day.
    if (timeOfDay == Moment::fromDate(QDate(1899, 12, 31)))
        return "24:00:00";
    return timeText(timeOfDay.toDateTime().time(), timeOfDay.microsOfSecond());
}
