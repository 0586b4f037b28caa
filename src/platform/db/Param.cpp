#include "db/Param.h"

#include "db/ValueText.h"

void Param::fixType(DataType assigned)
{
    if (type_ == DataType::Unknown)
        type_ = assigned;
}

void Param::setAsString(const QString& value)
{
    fixType(DataType::WideString);
    value_ = value.isNull() ? QString(QLatin1String("")) : value;
}

void Param::setAsDateTime(TDateTime value)
{
    fixType(DataType::DateTime);
    value_ = value.toDateTime();
}

void Param::setAsFloat(double value)
{
    fixType(DataType::Float);
    value_ = value;
}

void Param::clear()
{
    value_ = QVariant();
}

unsigned int Param::typeOid() const
{
    // Text, numbers and dates let the server infer the type from where the parameter
    // stands; a float and a date-time declare theirs, as their text alone is ambiguous.
    switch (value_.typeId()) {
    case QMetaType::Double: return pgtype::Float8;
    case QMetaType::QDateTime: return type_ == DataType::DateTime ? unsigned(pgtype::Timestamp) : 0u;
    default: return 0;
    }
}

QByteArray Param::serverText() const
{
    return serverTextOf(value_);
}
