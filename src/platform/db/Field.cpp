/*
 * Reads and writes one column of the query's current row by index: reads come from the query's
 * current value, which is the edit buffer while a row is in editing, and writes go to the query.
 */
#include "db/Field.h"

#include "db/PgQuery.h"
#include "db/TypedText.h"

bool Field::isNull() const
{
    return query_.currentValue(index_).isNull();
}

QVariant Field::value() const
{
    // Null when the query has no current row; throws when the query is closed.
    return query_.currentValue(index_);
}

QString Field::asString() const
{
    return typedtext::shown(value());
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
