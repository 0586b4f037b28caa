#pragma once
#include "db/DataType.h"
#include "db/DateTime.h"

#include <QString>
#include <QVariant>

class PgQuery;

// What a query declares about one of its result columns.
struct FieldDef {
    QString name;              // the column name it binds to
    DataType type = DataType::WideString;  // WideString, WideMemo, Boolean, Integer, Float, Date, DateTime
    int size = 0;              // characters, for WideString; informative only
    bool required = false;     // checked when a row is posted
    bool readOnly = false;     // cannot be changed through the dataset
};

// A persistent field: reads and writes the value of its column in the query's current row
// (or in the row being edited).
class Field {
public:
    Field(PgQuery& query, int index, FieldDef def) : query_(query), index_(index), def_(std::move(def)) {}

    const QString& fieldName() const { return def_.name; }
    DataType dataType() const { return def_.type; }
    int size() const { return def_.size; }
    bool required() const { return def_.required; }
    bool readOnly() const { return def_.readOnly; }
    int index() const { return index_; }
    const FieldDef& def() const { return def_; }

    bool isNull() const;
    QVariant value() const;
    QString asString() const;     // as typedtext shows it: empty for null
    qint64 asInteger() const;     // 0 for null
    double asFloat() const;       // 0 for null
    bool asBoolean() const;       // false for null

    // Only while the query is in editing or inserting.
    void setValue(const QVariant& value);
    void setAsString(const QString& value);
    void clear();

private:
    PgQuery& query_;
    int index_;
    FieldDef def_;
};
