#include "db/WriteTarget.h"

#include "app/Exception.h"
#include "db/ValueText.h"

#include <libpq-fe.h>

#include <map>

WriteTarget WriteTarget::resolve(PgConnection& connection, const QString& queryName,
                                 const std::vector<unsigned int>& tableOids, const std::vector<int>& attributes,
                                 const std::vector<StorageClass>& storage)
{
    const unsigned int table = tableOids.empty() ? 0 : tableOids.front();
    for (unsigned int oid : tableOids) {
        if (oid == 0 || oid != table)
            throw EDatabaseError(queryName + QStringLiteral(": The rows cannot be changed: the columns do not all come from one table"));
    }
    Result columns = execute(connection, QStringLiteral(
        "select quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attnum, quote_ident(a.attname), a.atttypid "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "join pg_attribute a on a.attrelid = c.oid "
        "where c.oid = $1::oid and c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped"),
        {StatementParam{QByteArray::number(table), 0}});
    if (PQntuples(columns.get()) == 0)
        throw EDatabaseError(queryName + QStringLiteral(": The rows cannot be changed: their table was not found"));

    std::map<int, std::pair<QString, unsigned int>> attributesByNumber;
    for (int r = 0; r < PQntuples(columns.get()); ++r)
        attributesByNumber[QByteArray(PQgetvalue(columns.get(), r, 1)).toInt()] = {
            QString::fromUtf8(PQgetvalue(columns.get(), r, 2)), QByteArray(PQgetvalue(columns.get(), r, 3)).toUInt()};

    WriteTarget target;
    target.table = QString::fromUtf8(PQgetvalue(columns.get(), 0, 0));
    target.storage = storage;
    for (int attribute : attributes) {
        const auto& [name, type] = attributesByNumber.at(attribute);
        target.columns.push_back(name);
        target.types.push_back(type);
    }
    return target;
}

QString WriteTarget::oneRowCondition(const std::vector<QVariant>& original, int candidate, std::vector<StatementParam>& params) const
{
    QStringList conditions;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        params.push_back(param(i, original[i]));
        const QString placeholder = QLatin1Char('$') + QString::number(params.size());
        // Floats compare as float8 on both sides: a numeric column read into a double must
        // still match the value it came from.
        if (storage[i] == StorageClass::Float)
            conditions << columns[i] + QStringLiteral("::float8 is not distinct from ") + placeholder + QStringLiteral("::float8");
        else
            conditions << columns[i] + QStringLiteral(" is not distinct from ") + placeholder;
    }
    // A ctid is unique only within one physical table: the table's oid goes with it.
    params.push_back(StatementParam{QByteArray::number(candidate), 0});
    return QStringLiteral("where (tableoid, ctid) = (select tableoid, ctid from ") + table + QStringLiteral(" where ")
         + conditions.join(QStringLiteral(" and ")) + QStringLiteral(" order by tableoid, ctid limit 1 offset $")
         + QString::number(params.size()) + QLatin1Char(')');
}

StatementParam WriteTarget::param(std::size_t field, const QVariant& value) const
{
    // A timestamptz column's value goes as the instant, in UTC: a date or a wall time given
    // for it names the instant of the user's zone, not of the session's.
    if (types[field] == pgtype::Timestamptz) {
        if (const std::optional<Instant> instant = instantOf(value))
            return StatementParam{serverTextOf(QVariant::fromValue(*instant)), 0};
    }
    // A time column's value goes as the time of day alone: the end of the day, 24:00:00,
    // is a time of its own, which no date and time says.
    const std::optional<Moment> moment = types[field] == pgtype::Time ? momentOf(value) : std::nullopt;
    if (moment && !moment->isInfinite())
        return StatementParam{timeOfDayText(*moment), 0};
    return StatementParam{serverTextOf(value), 0};
}

QString WriteTarget::returningList() const
{
    QStringList list;
    for (const QString& column : columns)
        list << column;
    return list.join(QStringLiteral(", "));
}
