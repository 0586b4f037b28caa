#include "db/DataType.h"

namespace {
// PostgreSQL type oids (pg_type.dat).
enum : unsigned int {
    kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
    kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kMoney = 790, kBpchar = 1042,
    kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184,
    kNumeric = 1700,
};
}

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
    return QStringLiteral("Unknown");
}

bool fieldAccepts(DataType field, DataType column)
{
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
        return false;
    }
    return false;
}

DataType dataTypeOfColumn(unsigned int typeOid, int /*typeModifier*/)
{
    switch (typeOid) {
    case kVarchar:
    case kName:
    case kUnknown:
        return DataType::WideString;
    case kBpchar:
        return DataType::FixedWideChar;
    case kText:
        return DataType::WideMemo;
    case kBytea:
        return DataType::Blob;
    case kBool:
        return DataType::Boolean;
    case kInt2:
        return DataType::SmallInt;
    case kInt4:
        return DataType::Integer;
    case kInt8:
        return DataType::LargeInt;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return DataType::Float;
    case kMoney:
        return DataType::Currency;
    case kDate:
        return DataType::Date;
    case kTime:
        return DataType::Time;
    case kTimestamp:
    case kTimestamptz:
        return DataType::DateTime;
    default:
        return DataType::Unknown;
    }
}

StorageClass storageClassOf(DataType fieldType)
{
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
