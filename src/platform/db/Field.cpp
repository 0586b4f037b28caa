#include "db/Field.h"

#include "db/PgQuery.h"

#include <QLocale>

bool Field::isNull() const
{
    return query_.currentValue(index_).isNull();
}

QVariant Field::value() const
{
    return query_.currentValue(index_);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (v.typeId() == qMetaTypeId<Moment>() || v.typeId() == qMetaTypeId<Instant>())
        return momentOf(v)->shortText();  // an instant as the user's zone shows it
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    default: return v.toString();
    }
}

qint64 Field::asInteger() const
{
    return value().toLongLong();
}

double Field::asFloat() const
{
    return value().toDouble();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

void Field::setValue(const QVariant& value)
{
    query_.setCurrentValue(index_, value);
}

void Field::setAsString(const QString& value)
{
    query_.setCurrentValue(index_, value);
}

void Field::clear()
{
    query_.setCurrentValue(index_, QVariant());
}
