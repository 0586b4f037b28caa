#pragma once
#include "storage/MemTable.h"

#include <QByteArray>

// The JSON form of a MemTable: its field definitions and its rows, nothing else.
//   {"fields": [{"name": "company", "size": 200}, ...],
//    "rows":   [{"company": "ACME", "username": null}, ...]}
// A field without a value is null.

struct MemTableContents {
    QList<MemTable::FieldDef> fields;
    QList<MemTable::Row> rows;
};

QByteArray memTableToJson(const QList<MemTable::FieldDef>& fields, const QList<MemTable::Row>& rows);

// Raises an Exception naming the file when the bytes are not a table in that form (a key
// other than "fields" and "rows" at the top, or a key twice in one object, is not), or
// when expectedFields is not empty and the file's fields are others.
MemTableContents memTableFromJson(const QByteArray& json, const QString& fileName,
                                  const QList<MemTable::FieldDef>& expectedFields);
