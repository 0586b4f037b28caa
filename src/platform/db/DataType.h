#pragma once
#include <QString>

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

// The kind of a result column from its PostgreSQL type oid and type modifier.
DataType dataTypeOfColumn(unsigned int typeOid, int typeModifier);

// How values of a field kind are stored and compared.
enum class StorageClass { Text, Integer, Float, Boolean, Date, DateTime };
StorageClass storageClassOf(DataType fieldType);
