#pragma once
#include <QString>

// PostgreSQL's type oids (pg_type.dat) of the columns the program reads and writes.
namespace pgtype {
enum : unsigned int {
    Bool = 16, Bytea = 17, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
    Float4 = 700, Float8 = 701, Unknown = 705, Money = 790, Bpchar = 1042,
    Varchar = 1043, Date = 1082, Time = 1083, Timestamp = 1114, Timestamptz = 1184,
    Numeric = 1700,
};
}

// Kinds of values, named as the database layer's messages name them.
enum class DataType {
    Unknown,
    String,
    WideString,
    FixedWideChar,
    Memo,
    WideMemo,
    Blob,
    Boolean,
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Currency,
    Date,
    Time,
    DateTime,
};

QString dataTypeName(DataType type);

// Whether a persistent field of kind `field` can hold a column of kind `column`.
bool fieldAccepts(DataType field, DataType column);

// The kind of a result column from its PostgreSQL type oid.
DataType dataTypeOfColumn(unsigned int typeOid);

// How values of a field kind are stored and compared.
enum class StorageClass { Text, Integer, Float, Boolean, Date, DateTime };
StorageClass storageClassOf(DataType fieldType);
