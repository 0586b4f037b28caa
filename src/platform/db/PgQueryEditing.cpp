// Editing and write-back of PgQuery: one statement per posted row, on the base table.
#include "db/PgQuery.h"

#include "app/BusyCursor.h"
#include "app/Exception.h"
#include "db/BinaryValues.h"
#include "db/Connection.h"
#include "db/FieldValue.h"
#include "db/Statement.h"
#include "db/WriteTarget.h"

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <optional>

bool PgQuery::canModify() const
{
    return active() && !readOnly_;
}

void PgQuery::requireModifiable() const
{
    if (!canModify())
        throw queryError(QStringLiteral("Cannot modify a read-only dataset"));
}

// A statement that matched no row: the row as read is gone from the table.
EDatabaseError PgQuery::rowGoneError() const
{
    return queryError(QStringLiteral("The row was changed or deleted by another user since it was read; refresh to see it"));
}

void PgQuery::edit()
{
    requireActive();
    if (editing())
        return;
    requireModifiable();
    if (current_ < 0)
        throw queryError(QStringLiteral("There is no row to edit"));
    buffer_.clear();
    for (int f = 0; f < fieldCount(); ++f)
        buffer_.push_back(columns_[std::size_t(f)].value(std::size_t(current_)));
    modified_ = false;
    state_ = State::Edit;
    emit stateChanged();
}

void PgQuery::insert()
{
    requireActive();
    requireBrowseOrPost();
    requireModifiable();
    const int row = std::max(current_, 0);
    for (ColumnStore& column : columns_)
        column.insertNull(std::size_t(row));
    buffer_.assign(std::size_t(fieldCount()), QVariant());
    modified_ = false;
    current_ = row;
    eof_ = false;
    state_ = State::Insert;
    emit rowInserted(row);
    emit stateChanged();
    emit currentChanged(current_);
}

void PgQuery::setCurrentValue(int fieldIndex, const QVariant& value)
{
    requireActive();
    const Field& f = field(fieldIndex);
    if (f.readOnly() || readOnly_)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.fieldName()));
    if (state_ == State::Browse)
        edit();
    const QVariant stored = columns_[std::size_t(fieldIndex)].held(fieldValueOf(f.def(), value));
    if (sameFieldValue(stored, buffer_[std::size_t(fieldIndex)]))
        return;
    buffer_[std::size_t(fieldIndex)] = stored;
    modified_ = true;
    emit rowChanged(current_);
}

void PgQuery::cancel()
{
    if (state_ == State::Insert) {
        const int row = current_;
        for (ColumnStore& column : columns_)
            column.erase(std::size_t(row));
        buffer_.clear();
        modified_ = false;
        state_ = State::Browse;
        current_ = std::min(row, recordCount() - 1);
        emit rowRemoved(row);
        emit stateChanged();
        emit currentChanged(current_);
    } else if (state_ == State::Edit) {
        buffer_.clear();
        modified_ = false;
        state_ = State::Browse;
        emit rowChanged(current_);
        emit stateChanged();
    }
}

void PgQuery::checkRequired() const
{
    for (const auto& f : fields_) {
        const QVariant& v = buffer_[std::size_t(f->index())];
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        if (f->required() && empty)
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    }
}

const WriteTarget& PgQuery::writeTarget()
{
    if (!target_) {
        std::vector<StorageClass> storage;
        for (const auto& f : fields_)
            storage.push_back(storageClassOf(f->dataType()));
        target_ = std::make_unique<WriteTarget>(
            WriteTarget::resolve(*connection_, name(), columnTable_, columnAttribute_, storage));
    }
    return *target_;
}

void PgQuery::post()
{
    if (!editing())
        return;
    checkRequired();
    BusyCursor busy;
    if (state_ == State::Edit)
        postEdit();
    else
        postInsert();
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
    emit rowChanged(current_);
    emit stateChanged();
}

namespace {
// The row's values as held, every date a Moment: the value the row is found by is the one
// it was read with, whatever the field's kind shows of it.
std::vector<QVariant> storedRow(const std::vector<ColumnStore>& columns, int row)
{
    std::vector<QVariant> values;
    for (const ColumnStore& column : columns)
        values.push_back(column.heldValue(std::size_t(row)));
    return values;
}

// A statement on one of the rows alike in every fetched column, the candidate'th of them.
using OneRowStatement = std::function<QString(int candidate, std::vector<StatementParam>& params)>;

bool refusedForAReference(const EDatabaseError& error)
{
    return error.sqlState() == "23503";  // foreign_key_violation
}

Result runCandidate(PgConnection& connection, const OneRowStatement& statement, int candidate, bool binaryResult)
{
    std::vector<StatementParam> params;
    const QString sql = statement(candidate, params);
    return execute(connection, sql, params, binaryResult);
}

// Identical rows are one to the grid, but another table may refer to only one of them:
// when the server refuses the first, the others are tried in turn, each under a savepoint
// of one transaction, until one is written. None: the first refusal stands.
Result writeAnotherCandidate(PgConnection& connection, const OneRowStatement& statement, bool binaryResult,
                             const EDatabaseError& refusal)
{
    execute(connection, QStringLiteral("begin"));
    std::optional<Result> written;
    int candidate = 0;
    try {
        execute(connection, QStringLiteral("savepoint balvisto_candidate"));
        for (;; ++candidate) {
            try {
                written = runCandidate(connection, statement, candidate, binaryResult);
                break;
            } catch (const EDatabaseError& error) {
                if (!refusedForAReference(error))
                    throw;
            }
            execute(connection, QStringLiteral("rollback to savepoint balvisto_candidate"));
        }
        execute(connection, QByteArray(PQcmdTuples(written->get())) == "0" ? QStringLiteral("rollback") : QStringLiteral("commit"));
    } catch (...) {
        if (connection.connected())
            Result(PQexec(connection.handle(), "rollback"));
        throw;
    }
    // Past the last candidate nothing matches: every one was refused.
    if (candidate > 0 && QByteArray(PQcmdTuples(written->get())) == "0")
        throw refusal;
    return std::move(*written);
}

// One round trip when the first candidate is written, as it nearly always is.
Result writeOneRow(PgConnection& connection, const OneRowStatement& statement, bool binaryResult = false)
{
    try {
        return runCandidate(connection, statement, 0, binaryResult);
    } catch (const EDatabaseError& error) {
        if (!refusedForAReference(error))
            throw;
        return writeAnotherCandidate(connection, statement, binaryResult, error);
    }
}
}  // namespace

void PgQuery::postEdit()
{
    const std::vector<QVariant> original = storedRow(columns_, current_);

    const WriteTarget& target = writeTarget();
    std::vector<StatementParam> params;
    QStringList assignments;
    for (std::size_t f = 0; f < buffer_.size(); ++f) {
        if (sameFieldValue(buffer_[f], columns_[f].value(std::size_t(current_))))
            continue;
        params.push_back(target.param(f, buffer_[f]));
        assignments << target.columns[f] + QStringLiteral(" = $") + QString::number(params.size());
    }
    if (assignments.isEmpty())
        return;
    Result result = writeOneRow(*connection_, [&](int candidate, std::vector<StatementParam>& statementParams) {
        statementParams = params;
        return QStringLiteral("update ") + target.table + QStringLiteral(" set ") + assignments.join(QStringLiteral(", "))
             + QLatin1Char(' ') + target.oneRowCondition(original, candidate, statementParams)
             + QStringLiteral(" returning ") + target.returningList();
    }, true);
    if (PQntuples(result.get()) == 0)
        throw rowGoneError();
    storeReturnedRow(current_, result.get());
}

void PgQuery::postInsert()
{
    const WriteTarget& target = writeTarget();
    std::vector<StatementParam> params;
    QStringList columns, placeholders;
    for (std::size_t f = 0; f < buffer_.size(); ++f) {
        if (buffer_[f].isNull())
            continue;  // left to the column's default
        params.push_back(target.param(f, buffer_[f]));
        columns << target.columns[f];
        placeholders << QLatin1Char('$') + QString::number(params.size());
    }
    const QString values = columns.isEmpty()
        ? QStringLiteral(" default values")
        : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString sql = QStringLiteral("insert into ") + target.table + values + QStringLiteral(" returning ") + target.returningList();
    Result result = execute(*connection_, sql, params, true);
    storeReturnedRow(current_, result.get());
}

// The row exactly as the server stored it (defaults such as now(), rounding), so that it is
// found again later.
void PgQuery::storeReturnedRow(int row, PGresult* result)
{
    for (std::size_t f = 0; f < columns_.size(); ++f) {
        ColumnStore decoded(columns_[f].storage(), PQftype(result, int(f)));
        if (PQgetisnull(result, 0, int(f)))
            decoded.appendNull();
        else
            appendBinaryValue(decoded, PQftype(result, int(f)), PQgetvalue(result, 0, int(f)), PQgetlength(result, 0, int(f)));
        columns_[f].set(std::size_t(row), decoded.heldValue(0));
    }
}

void PgQuery::deleteRows(std::vector<int> rows)
{
    requireActive();
    requireModifiable();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int editing = editingRow();
    const auto deletedEditing = std::find(rows.begin(), rows.end(), editing);
    if (editing >= 0 && deletedEditing != rows.end()) {
        // The row in editing goes with its changes; a new row only needs abandoning.
        if (state_ == State::Insert) {
            rows.erase(deletedEditing);
            for (int& r : rows)
                if (r > editing) --r;
        }
        cancel();
    } else {
        requireBrowseOrPost();  // a row in editing that stays is posted first, as leaving it does
    }

    BusyCursor busy;
    for (int row : rows) {
        if (row < 0 || row >= recordCount())
            continue;
        const WriteTarget& target = writeTarget();
        const std::vector<QVariant> original = storedRow(columns_, row);
        Result result = writeOneRow(*connection_, [&](int candidate, std::vector<StatementParam>& params) {
            return QStringLiteral("delete from ") + target.table + QLatin1Char(' ') + target.oneRowCondition(original, candidate, params);
        });
        if (QByteArray(PQcmdTuples(result.get())) == "0")
            throw rowGoneError();
        for (ColumnStore& column : columns_)
            column.erase(std::size_t(row));
        // The current row stays where it was; when it went, the one after it is current.
        if (row < current_ || current_ >= recordCount())
            --current_;
        emit rowRemoved(row);
        emit currentChanged(current_);
    }
}
