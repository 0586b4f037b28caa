#include "db/Statement.h"

#include "app/Exception.h"
#include "db/Connection.h"

#include <libpq-fe.h>

#include <QStringList>

void ResultDeleter::operator()(PGresult* result) const
{
    PQclear(result);
}

namespace {
// libpq gathers every message of a failed request, one per line, continuation lines
// starting with a tab; over TLS a lost link is reported twice, so each is kept once.
QString distinctMessages(const char* text)
{
    QStringList messages;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('\t')) && !messages.isEmpty())
            messages.last() += QLatin1Char('\n') + line;
        else
            messages.append(line);
    }
    messages.removeDuplicates();
    return messages.join(QLatin1Char('\n')).trimmed();
}
}  // namespace

QString errorMessage(PGresult* result)
{
    // The server's own sentence, without the severity and position lines around it.
    if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
        return QString::fromUtf8(primary);
    return distinctMessages(PQresultErrorMessage(result));
}

QString linkMessage(PGconn* link)
{
    return distinctMessages(PQerrorMessage(link));
}

EDatabaseError statementError(PGconn* link, PGresult* result)
{
    QString message = result ? errorMessage(result) : QString();
    if (message.isEmpty())
        message = linkMessage(link);
    const QByteArray sqlState = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    return EDatabaseError(message, sqlState);
}

LibpqParams::LibpqParams(const std::vector<StatementParam>& params)
{
    values.reserve(params.size());
    types.reserve(params.size());
    for (const StatementParam& p : params) {
        values.push_back(p.text.isNull() ? nullptr : p.text.constData());
        types.push_back(p.typeOid);
    }
}

Result execute(PgConnection& connection, const QString& sql, const std::vector<StatementParam>& params,
               bool binaryResult)
{
    PGconn* link = connection.handle();
    const LibpqParams values(params);
    const QByteArray text = sql.toUtf8();
    Result result(PQexecParams(link, text.constData(), int(params.size()), values.types.data(),
                               values.values.data(), nullptr, nullptr, binaryResult ? 1 : 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    EDatabaseError error = statementError(link, result.get());
    connection.dropIfBroken();
    throw error;
}
