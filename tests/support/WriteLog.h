#pragma once
#include <QString>
#include <QStringList>

// The rows that any connection writes to a table, as the server sees them: a trigger logs
// each row inserted, updated or deleted, so a test can tell one statement from two.
namespace writelog {

// Starts logging the table's writes (a plain table name of the database).
void watch(const QString& database, const QString& table);

// "INSERT", "UPDATE" or "DELETE" for each row written since watch(), in order.
QStringList written(const QString& database, const QString& table);

}  // namespace writelog
