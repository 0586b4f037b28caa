#include "db/Statement.h"

#include "app/Exception.h"
#include "db/Connection.h"

#include <libpq-fe.h>

void ResultDeleter::operator()(PGresult* result) const
{
    PQclear(result);
}

QString errorMessage(PGresult* result)
{
    // The server's own sentence, without the severity and position lines around it.
    if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

Result execute(PgConnection& connection, const QString& sql, const std::vector<StatementParam>& params,
               bool binaryResult)
{
    PGconn* link = connection.handle();
    std::vector<const char*> values;
    std::vector<Oid> types;
    values.reserve(params.size());
    types.reserve(params.size());
    for (const StatementParam& p : params) {
        values.push_back(p.text.isNull() ? nullptr : p.text.constData());
        types.push_back(p.typeOid);
    }
    const QByteArray text = sql.toUtf8();
    Result result(PQexecParams(link, text.constData(), int(params.size()), types.data(), values.data(), nullptr,
                               nullptr, binaryResult ? 1 : 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    QString message = result ? errorMessage(result.get()) : QString();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(link)).trimmed();
    const QByteArray sqlState = result ? QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QByteArray();
    connection.dropIfBroken();
    throw EDatabaseError(message, sqlState);
}
