#pragma once
#include "app/Exception.h"
#include "db/ColumnStore.h"
#include "db/Field.h"
#include "db/Param.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class RowStream;
class PgConnection;
struct WriteTarget;

// A PostgreSQL query with SQL lines, named parameters (":name", matched without regard to
// letter case) and persistent fields. Opening fetches every row into typed columns and
// binds each persistent field to its column by name; columns without a field are not kept.
// Opening and refreshing return once the server has ended the statement's transaction:
// any error of it, a refused commit included, is the query's own, and the old rows stay
// when there is one.
//
// A query that is not read-only can be edited row by row: Edit/Insert, setting the
// fields, Post or Cancel, Delete. Each posted row is one statement on the result's base
// table, committed on its own; the row is found by the values it had when it was read.
class PgQuery : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit PgQuery(const QString& name, QObject* parent = nullptr);
    ~PgQuery() override;

    QString name() const { return objectName(); }

    // Definition.
    void setConnection(PgConnection* connection) { connection_ = connection; }
    PgConnection* connection() const { return connection_; }
    void setSQL(const QStringList& lines);
    const QStringList& sql() const { return sql_; }
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }
    Param& addParam(const QString& name, DataType type);
    Field& addField(const FieldDef& def);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    // Parameters and fields, found by name without regard to letter case.
    Param& paramByName(const QString& name);          // throws when there is none
    Param* findParam(const QString& name);
    Field& fieldByName(const QString& name);          // throws "<query>: Field 'x' not found"
    Field* findField(const QString& name);
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int index) { return *fields_[std::size_t(index)]; }
    const Field& field(int index) const { return *fields_[std::size_t(index)]; }

    // Opening and closing.
    void open();
    void close();              // discards a row not yet posted
    bool active() const { return state_ != State::Inactive; }
    void refresh();            // runs the query again and re-reads its rows
    int recordCount() const;   // rows held, a row being inserted included

    // The current row (0-based; -1 when there is none).
    int recNo() const { return current_; }
    void setRecNo(int row);    // posts a row in editing first
    void first();
    void next();
    bool eof() const;          // true after next() past the last row, or when empty

    // Editing.
    State state() const { return state_; }
    bool editing() const { return state_ == State::Edit || state_ == State::Insert; }  // a row in Edit or Insert
    bool canModify() const;    // not read-only and open; the base table is checked at Post
    void edit();
    void insert();             // a new row before the current one
    void post();               // required fields first, then one statement; throws, staying in editing
    void cancel();
    void deleteRows(std::vector<int> rows);  // each its own statement, highest row first
    bool modified() const { return modified_; }  // a value of the row in editing changed
    int editingRow() const { return editing() ? current_ : -1; }

    // Values of any row, for grids and exports; the row in editing shows its edited values.
    bool isNull(int row, int fieldIndex) const;
    QVariant value(int row, int fieldIndex) const;
    // The stored column of a field, for fast scans (filter, sort, export). Only rows that
    // are not in editing read the same through it as through value().
    const ColumnStore& column(int fieldIndex) const { return columns_[std::size_t(fieldIndex)]; }

    // Used by Field.
    QVariant currentValue(int fieldIndex) const;
    void setCurrentValue(int fieldIndex, const QVariant& value);

signals:
    void opened();
    void closed();
    void rowsReset();                 // after open and refresh: every row may differ
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);         // values of that row changed (editing, post, cancel)
    void stateChanged();
    void currentChanged(int row);

private:
    // An error whose message names this query.
    EDatabaseError queryError(const QString& message) const { return EDatabaseError::ofQuery(name(), message); }

    void fetch();
    void readRows(RowStream& rows);
    QString bindFields(struct pg_result* result, std::vector<int>& source) const;
    void requireActive() const;
    void requireModifiable() const;
    EDatabaseError rowGoneError() const;
    void requireBrowseOrPost();
    void checkRequired() const;
    const WriteTarget& writeTarget();
    void postEdit();
    void postInsert();
    void storeReturnedRow(int row, struct pg_result* result);

    PgConnection* connection_ = nullptr;
    QStringList sql_;
    bool readOnly_ = false;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<std::unique_ptr<Field>> fields_;

    State state_ = State::Inactive;
    std::vector<ColumnStore> columns_;     // one per field
    std::vector<unsigned int> columnTable_;    // base table oid of each field's column (0: none)
    std::vector<int> columnAttribute_;     // its column number in that table
    std::unique_ptr<WriteTarget> target_;
    int current_ = -1;
    bool eof_ = true;
    std::vector<QVariant> buffer_;         // the row in editing
    bool modified_ = false;
};
