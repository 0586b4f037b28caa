#include "db/PgQuery.h"

#include "app/BusyCursor.h"
#include "app/Exception.h"
#include "db/BinaryValues.h"
#include "db/NamedParameters.h"
#include "db/RowStream.h"
#include "db/Statement.h"
#include "db/WriteTarget.h"

#include <libpq-fe.h>

#include <algorithm>

namespace {
// The result column of that name, compared without regard to letter case; -1 when none.
int columnOf(PGresult* result, const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    for (int c = 0; c < PQnfields(result); ++c) {
        if (qstricmp(PQfname(result, c), wanted.constData()) == 0)
            return c;
    }
    return -1;
}
}  // namespace

PgQuery::PgQuery(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

PgQuery::~PgQuery() = default;

void PgQuery::setSQL(const QStringList& lines)
{
    close();
    sql_ = lines;
}

Param& PgQuery::addParam(const QString& name, DataType type)
{
    params_.push_back(std::make_unique<Param>(name, type));
    return *params_.back();
}

Field& PgQuery::addField(const FieldDef& def)
{
    fields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), def));
    return *fields_.back();
}

Param* PgQuery::findParam(const QString& name)
{
    for (auto& p : params_) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

Param& PgQuery::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    // Parameters named in the SQL exist even when not declared.
    if (toServerSql(sqlText()).names.contains(name, Qt::CaseInsensitive))
        return addParam(name, DataType::Unknown);
    throw queryError(QStringLiteral("Parameter '") + name + QStringLiteral("' not found"));
}

Field* PgQuery::findField(const QString& name)
{
    for (auto& f : fields_) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field& PgQuery::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw queryError(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
}

// ---- opening -------------------------------------------------------------------------

void PgQuery::open()
{
    if (active())
        return;
    if (!connection_)
        throw queryError(QStringLiteral("No connection"));
    fetch();
    state_ = State::Browse;
    current_ = columns_.empty() || columns_.front().size() == 0 ? -1 : 0;
    eof_ = current_ < 0;
    emit opened();
    emit rowsReset();
    emit stateChanged();
    emit currentChanged(current_);
}

void PgQuery::fetch()
{
    BusyCursor busy;
    try {
        const ServerSql serverSql = toServerSql(sqlText());
        std::vector<StatementParam> values;
        for (const QString& name : serverSql.names) {
            const Param& p = paramByName(name);
            values.push_back(StatementParam{p.serverText(), p.typeOid()});
        }
        RowStream rows(*connection_, serverSql.text, values);
        readRows(rows);
    } catch (const EDatabaseError& error) {
        // Every error of the query names it, once.
        if (error.queryName() == name())
            throw;
        throw EDatabaseError::ofQuery(name(), error.message(), error.sqlState());
    }
}

// The fields' columns in a result, bound by name and checked for their kinds; the message
// of the first field that does not fit, or an empty text.
QString PgQuery::bindFields(PGresult* result, std::vector<int>& source) const
{
    for (const auto& field : fields_) {
        const int column = columnOf(result, field->fieldName());
        if (column < 0)
            return QStringLiteral("Field '") + field->fieldName() + QStringLiteral("' not found");
        const DataType actual = dataTypeOfColumn(PQftype(result, column));
        if (!fieldAccepts(field->dataType(), actual))
            return QStringLiteral("Type mismatch for field '") + field->fieldName() + QStringLiteral("', expecting: ")
                 + dataTypeName(field->dataType()) + QStringLiteral(" actual: ") + dataTypeName(actual);
        source.push_back(column);
    }
    return QString();
}

// Binds the fields to the columns of the first row (or of the empty result) and stores
// every row; the query's rows are replaced only when all have arrived and the server has
// ended the statement's transaction.
void PgQuery::readRows(RowStream& rows)
{
    Result row = rows.next();
    std::vector<int> source;  // result column of each field
    const QString mismatch = bindFields(row.get(), source);
    if (!mismatch.isEmpty()) {
        // The columns are known only once the statement has produced its first row, and
        // the server does not wait for the program before it goes on: the rest of the rows
        // are read and dropped, and the server's own error, a refused commit among them,
        // comes first. Without one the statement has run to its end and its transaction
        // has been committed, so whatever a function in it wrote stays written.
        while (rows.next()) {
        }
        throw queryError(mismatch);
    }
    std::vector<ColumnStore> columns;
    std::vector<unsigned int> types;
    std::vector<unsigned int> tables;
    std::vector<int> attributes;
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        const int c = source[f];
        types.push_back(PQftype(row.get(), c));
        columns.emplace_back(storageClassOf(fields_[f]->dataType()), types.back());
        tables.push_back(PQftable(row.get(), c));
        attributes.push_back(PQftablecol(row.get(), c));
    }
    for (; row; row = rows.next()) {
        PGresult* r = row.get();
        if (PQntuples(r) == 0)
            continue;
        for (std::size_t f = 0; f < columns.size(); ++f) {
            const int c = source[f];
            if (PQgetisnull(r, 0, c))
                columns[f].appendNull();
            else
                appendBinaryValue(columns[f], types[f], PQgetvalue(r, 0, c), PQgetlength(r, 0, c));
        }
    }
    columns_ = std::move(columns);
    columnTable_ = std::move(tables);
    columnAttribute_ = std::move(attributes);
    target_.reset();
}

void PgQuery::close()
{
    if (!active())
        return;
    columns_.clear();
    buffer_.clear();
    modified_ = false;
    target_.reset();
    state_ = State::Inactive;
    current_ = -1;
    eof_ = true;
    emit closed();
    emit rowsReset();
    emit stateChanged();
    emit currentChanged(current_);
}

void PgQuery::refresh()
{
    requireActive();
    requireBrowseOrPost();
    const int keep = current_;
    fetch();
    current_ = std::min(keep, recordCount() - 1);
    if (current_ < 0 && recordCount() > 0)
        current_ = 0;
    eof_ = recordCount() == 0;
    emit rowsReset();
    emit currentChanged(current_);
}

int PgQuery::recordCount() const
{
    return columns_.empty() ? 0 : int(columns_.front().size());
}

void PgQuery::requireActive() const
{
    if (!active())
        throw queryError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void PgQuery::requireBrowseOrPost()
{
    if (editing())
        post();
}

// ---- moving --------------------------------------------------------------------------

void PgQuery::setRecNo(int row)
{
    requireActive();
    if (row == current_)
        return;
    requireBrowseOrPost();
    if (row < 0 || row >= recordCount())
        return;
    current_ = row;
    eof_ = false;
    emit currentChanged(current_);
}

void PgQuery::first()
{
    requireActive();
    setRecNo(0);
    eof_ = recordCount() == 0;
}

void PgQuery::next()
{
    requireActive();
    if (current_ + 1 >= recordCount()) {
        requireBrowseOrPost();
        eof_ = true;
        return;
    }
    setRecNo(current_ + 1);
}

bool PgQuery::eof() const
{
    return !active() || recordCount() == 0 || eof_;
}

// ---- values --------------------------------------------------------------------------

bool PgQuery::isNull(int row, int fieldIndex) const
{
    if (row == editingRow())
        return buffer_[std::size_t(fieldIndex)].isNull();
    return columns_[std::size_t(fieldIndex)].isNull(std::size_t(row));
}

QVariant PgQuery::value(int row, int fieldIndex) const
{
    if (row == editingRow())
        return buffer_[std::size_t(fieldIndex)];
    return columns_[std::size_t(fieldIndex)].value(std::size_t(row));
}

QVariant PgQuery::currentValue(int fieldIndex) const
{
    requireActive();
    if (current_ < 0)
        return QVariant();
    return value(current_, fieldIndex);
}
