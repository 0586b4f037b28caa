#pragma once
#include "db/DataType.h"

class PgQuery;

// Declares persistent fields of one kind from a compact list, in the order given:
// "name [size] [R]" entries separated by "|", R marking a required field.
// Example: addFieldList(q, DataType::WideString, "emitent 100 R|moneda 3|");
void addFieldList(PgQuery& query, DataType type, const char* list);
