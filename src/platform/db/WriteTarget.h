#pragma once
#include "db/DataType.h"
#include "db/Statement.h"

#include <QString>
#include <QVariant>

#include <vector>

class PgConnection;

// Where the edited rows of a result go: its one base table and, for each field, the
// column it came from. A result whose columns do not all come from one table is read-only.
struct WriteTarget {
    QString table;                  // schema-qualified and quoted
    std::vector<QString> columns;   // quoted column name of each field
    std::vector<unsigned int> types;  // its type oid
    std::vector<StorageClass> storage;

    static WriteTarget resolve(PgConnection& connection, const QString& queryName,
                               const std::vector<unsigned int>& tableOids, const std::vector<int>& attributes,
                               const std::vector<StorageClass>& storage);

    // "WHERE (tableoid, ctid) = (one row whose columns hold exactly `original`)": a statement
    // built on it touches at most that one row, even among identical rows and across the
    // partitions or children of the table, and none when another session changed or deleted
    // the row since it was read. `candidate` picks among identical rows, in a fixed order.
    // Appends its parameters to `params`.
    QString oneRowCondition(const std::vector<QVariant>& original, int candidate, std::vector<StatementParam>& params) const;
    QString returningList() const;

    // The value of field `field` as a parameter for its column.
    StatementParam param(std::size_t field, const QVariant& value) const;
};
