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

EDatabaseError statementError(PGconn* link, PGresult* result, Sent sent)
{
    switch (result ? PQresultStatus(result) : PGRES_FATAL_ERROR) {
    case PGRES_EMPTY_QUERY:
        return EDatabaseError(QStringLiteral("The query's text holds no statement"));
    case PGRES_COPY_OUT:
    case PGRES_COPY_IN:
    case PGRES_COPY_BOTH:
        return EDatabaseError(QStringLiteral("The statement is a COPY, whose data is not read here"));
    default:
        break;
    }
    const QByteArray sqlState = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString message = result ? errorMessage(result) : QString();
    if (message.isEmpty())
        message = linkMessage(link);
    // Without the server's word on it, a statement that went out may have been carried
    // out, its commit included: the user must look before doing it again.
    if (sqlState.isEmpty() && sent == Sent::Yes && PQstatus(link) != CONNECTION_OK)
        message += QStringLiteral("\nThe link was lost after the statement went out: the server may have carried it out.");
    if (message.isEmpty())
        message = QStringLiteral("The server's reply could not be read");
    return EDatabaseError(message, sqlState);
}

namespace {
// A COPY's data is not read here: rows it sends are dropped and data it waits for is
// refused, so that the server ends the statement.
void endCopy(PGconn* link, ExecStatusType status)
{
    if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH)
        PQputCopyEnd(link, "COPY is not read here");
    if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        char* data = nullptr;
        while (PQgetCopyData(link, &data, 0) > 0)
            PQfreemem(data);
    }
}

bool succeeded(ExecStatusType status)
{
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}
}  // namespace

void discardReplies(PGconn* link)
{
    while (Result result{PQgetResult(link)})
        endCopy(link, PQresultStatus(result.get()));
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
    Sent sent = Sent::No;
    Result outcome;
    if (PQsendQueryParams(link, text.constData(), int(params.size()), values.types.data(), values.values.data(),
                          nullptr, nullptr, binaryResult ? 1 : 0)
        == 1) {
        sent = Sent::Yes;
        // The first failure stands (a refused commit comes after the statement's own
        // result); otherwise the last result.
        while (Result result{PQgetResult(link)}) {
            const ExecStatusType status = PQresultStatus(result.get());
            endCopy(link, status);
            if (!outcome || succeeded(PQresultStatus(outcome.get())))
                outcome = std::move(result);
        }
        if (outcome && succeeded(PQresultStatus(outcome.get())))
            return outcome;
    }
    EDatabaseError error = statementError(link, outcome.get(), sent);
    connection.dropIfBroken();
    throw error;
}
