#include "db/FieldValue.h"

#include "app/Exception.h"
#include "db/DateTime.h"
#include "db/TypedNumber.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {
[[noreturn]] void notAValue(const QString& text, const QString& kind)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(text, kind));
}

double toFloat(const QString& text)
{
    if (const auto value = typedReal(text))
        return *value;
    notAValue(text, QStringLiteral("floating point"));
}

qint64 toInteger(const QString& text)
{
    if (const auto value = typedInteger(text))
        return *value;
    notAValue(text, QStringLiteral("integer"));
}

// The server writes years before 1 with " BC", which no typed text says.
template <typename T>
T fromYearOne(const T& value, const QString& text)
{
    if (yearOf(value) < 1)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date value: the year must be 1 or later").arg(text));
    return value;
}

QDate toDate(const QString& text)
{
    for (const QDate date : {QLocale().toDate(text, QLocale::ShortFormat), QDate::fromString(text, Qt::ISODate)}) {
        if (date.isValid())
            return fromYearOne(date, text);
    }
    notAValue(text, QStringLiteral("date"));
}

Moment toMoment(const QString& text)
{
    const auto typed = readMoment(text, [&](const QString& whole) {
        for (const QDateTime& dt : {wallTimeFromString(whole, QLocale().dateTimeFormat(QLocale::ShortFormat), QLocale()), QDateTime::fromString(whole, Qt::ISODate)}) {
            if (dt.isValid())
                return fromYearOne(dt, text);
        }
        return QDateTime();
    });
    return typed ? *typed : Moment::fromDate(toDate(text));
}

Moment givenMoment(const QVariant& given)
{
    if (const auto moment = momentOf(given))
        return *moment;
    notAValue(given.toString(), QStringLiteral("date"));
}
}  // namespace

QVariant fieldValueOf(const FieldDef& field, const QVariant& given)
{
    if (given.isNull())
        return QVariant();
    const StorageClass storage = storageClassOf(field.type);
    const bool isText = given.typeId() == QMetaType::QString;
    const QString text = isText ? given.toString().trimmed() : QString();
    if (storage != StorageClass::Text && isText && text.isEmpty())
        return QVariant();

    switch (storage) {
    case StorageClass::Text:
        return given.toString();
    case StorageClass::Integer:
        return isText ? toInteger(text) : given.toLongLong();
    case StorageClass::Float:
        return isText ? toFloat(text) : given.toDouble();
    case StorageClass::Boolean:
        if (!isText)
            return given.toBool();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        notAValue(text, QStringLiteral("boolean"));
    case StorageClass::Date: {
        if (isText) {
            if (const auto infinite = infinityOf(text))
                return QVariant::fromValue(*infinite);
            return toDate(text);
        }
        const Moment moment = givenMoment(given);
        return moment.isInfinite() ? QVariant::fromValue(moment) : QVariant(moment.date());
    }
    case StorageClass::DateTime:
        if (given.typeId() == qMetaTypeId<Instant>())
            return given;  // kept exact: its wall time may name another instant too
        return QVariant::fromValue(isText ? toMoment(text) : givenMoment(given));
    }
    return given;
}

bool sameFieldValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}
