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
        return dateText(dt.date(), ' ' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1());
    }
    default: {
        QByteArray text = value.toString().toUtf8();
        return text.isNull() ? QByteArray("") : text;
    }
    }
}
