#pragma once
#include "db/ColumnStore.h"

// Appends one value in PostgreSQL's binary format, of the column type `typeOid`, to a
// column store. Rows travel in binary: no number is printed by the server and parsed back.
void appendBinaryValue(ColumnStore& column, unsigned int typeOid, const char* data, int length);
