/*
 * Maps between PostgreSQL type oids, the program's DataType kinds and the storage classes a
 * ColumnStore uses. dataTypeOfColumn gives a result column's kind from its oid, and storageClassOf
 * picks how values of a kind are held. fieldAccepts decides whether a field declared with one kind
 * may take a column of another, and dataTypeName gives the name used in messages.
 */
#include "db/DataType.h"

QString dataTypeName(DataType type)
{
    switch (type) {
    case DataType::Unknown: return QStringLiteral("Unknown");
    case DataType::String: return QStringLiteral("String");
    case DataType::WideString: return QStringLiteral("WideString");
    case DataType::FixedWideChar: return QStringLiteral("FixedWideChar");
    case DataType::Memo: return QStringLiteral("Memo");
    case DataType::WideMemo: return QStringLiteral("WideMemo");
    case DataType::Blob: return QStringLiteral("Blob");
    case DataType::Boolean: return QStringLiteral("Boolean");
    case DataType::SmallInt: return QStringLiteral("SmallInt");
    case DataType::Integer: return QStringLiteral("Integer");
    case DataType::LargeInt: return QStringLiteral("LargeInt");
    case DataType::Float: return QStringLiteral("Float");
    case DataType::Currency: return QStringLiteral("Currency");
    case DataType::Date: return QStringLiteral("Date");
    case DataType::Time: return QStringLiteral("Time");
    case DataType::DateTime: return QStringLiteral("DateTime");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("Unknown");
}

bool fieldAccepts(DataType field, DataType column)
{
    // Kinds match within families: the string kinds accept each other, as do memos and blobs,
    // floats and currency, and all date and time kinds. Only LargeInt widens: it accepts SmallInt
    // and Integer, but they do not accept LargeInt, so an int8 column cannot go to a 32-bit field.
    switch (field) {
    case DataType::String:
    case DataType::WideString:
    case DataType::FixedWideChar:
        return column == DataType::String || column == DataType::WideString || column == DataType::FixedWideChar;
    case DataType::Memo:
    case DataType::WideMemo:
    case DataType::Blob:
        return column == DataType::Memo || column == DataType::WideMemo || column == DataType::Blob;
    case DataType::Boolean:
        return column == DataType::Boolean;
    case DataType::SmallInt:
    case DataType::Integer:
        return column == DataType::SmallInt || column == DataType::Integer;
    case DataType::LargeInt:
        return column == DataType::SmallInt || column == DataType::Integer || column == DataType::LargeInt;
    case DataType::Float:
    case DataType::Currency:
        return column == DataType::Float || column == DataType::Currency;
    case DataType::Date:
    case DataType::Time:
    case DataType::DateTime:
        return column == DataType::Date || column == DataType::Time || column == DataType::DateTime;
    case DataType::Unknown:
        // Unknown accepts nothing, so a column of an unmapped oid never matches a field.
        return false;
    }
    return false;
}

DataType dataTypeOfColumn(unsigned int typeOid)
{
    switch (typeOid) {
    case pgtype::Varchar:
    case pgtype::Name:
    case pgtype::Unknown:
        // The unknown oid (an untyped literal) is read as a string.
        return DataType::WideString;
    case pgtype::Bpchar:
        return DataType::FixedWideChar;
    case pgtype::Text:
        // Text maps to WideMemo, so it matches memo, wide memo and blob fields but not string
        // fields.
        return DataType::WideMemo;
    case pgtype::Bytea:
        return DataType::Blob;
    case pgtype::Bool:
        return DataType::Boolean;
    case pgtype::Int2:
        return DataType::SmallInt;
    case pgtype::Int4:
        return DataType::Integer;
    case pgtype::Int8:
        return DataType::LargeInt;
    case pgtype::Float4:
    case pgtype::Float8:
    case pgtype::Numeric:
        // Numeric is held as a double like the float types.
        return DataType::Float;
    case pgtype::Money:
        return DataType::Currency;
    case pgtype::Date:
        return DataType::Date;
    case pgtype::Time:
        return DataType::Time;
    case pgtype::Timestamp:
    case pgtype::Timestamptz:
        // Both timestamp kinds are DateTime. ColumnStore decides from the oid whether a column
        // holds instants.
        return DataType::DateTime;
    default:
        // Any other oid is Unknown: fieldAccepts rejects it and storageClassOf stores it as Text.
        return DataType::Unknown;
    }
}

StorageClass storageClassOf(DataType fieldType)
{
    // Time shares DateTime storage, so a time of day is held as microseconds. Strings, memos,
    // blobs and Unknown all fall to Text.
    switch (fieldType) {
    case DataType::Boolean: return StorageClass::Boolean;
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::LargeInt: return StorageClass::Integer;
    case DataType::Float:
    case DataType::Currency: return StorageClass::Float;
    case DataType::Date: return StorageClass::Date;
    case DataType::Time:
    case DataType::DateTime: return StorageClass::DateTime;
    default: return StorageClass::Text;
    }
}
