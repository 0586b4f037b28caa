#include "db/CursorBatches.h"

#include "app/Exception.h"
#include "db/Connection.h"

#include <libpq-fe.h>

CursorBatches::CursorBatches(PgConnection& connection, const QString& cursor, int batchSize)
    : connection_(connection),
      fetch_(QStringLiteral("fetch forward %1 from %2").arg(batchSize).arg(cursor).toUtf8())
{
    PGconn* link = connection_.handle();
    if (PQenterPipelineMode(link) != 1)
        throw EDatabaseError(QString::fromUtf8(PQerrorMessage(link)).trimmed());
    inPipeline_ = true;
    request();
}

CursorBatches::~CursorBatches()
{
    leavePipeline();
}

void CursorBatches::request()
{
    PGconn* link = connection_.handle();
    if (PQsendQueryParams(link, fetch_.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1) != 1
        || PQsendFlushRequest(link) != 1 || PQflush(link) != 0) {
        const QString message = QString::fromUtf8(PQerrorMessage(link)).trimmed();
        connection_.dropIfBroken();
        throw EDatabaseError(message);
    }
    ++inFlight_;
}

Result CursorBatches::takeResult()
{
    PGconn* link = connection_.handle();
    Result result(PQgetResult(link));
    --inFlight_;
    // Each request's results end with a null result.
    for (PGresult* rest = result ? PQgetResult(link) : nullptr; rest; rest = PQgetResult(link))
        PQclear(rest);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        QString message = result ? errorMessage(result.get()) : QString();
        if (message.isEmpty())
            message = QString::fromUtf8(PQerrorMessage(link)).trimmed();
        throw EDatabaseError(message);
    }
    return result;
}

Result CursorBatches::next()
{
    request();
    return takeResult();
}

// Ends the pipeline whatever state it is in: the batches still asked for are read and
// dropped, then a sync point brings the connection back to plain requests.
void CursorBatches::leavePipeline()
{
    if (!inPipeline_ || !connection_.connected())
        return;
    PGconn* link = connection_.handle();
    if (PQpipelineSync(link) == 1) {
        for (;;) {
            PGresult* result = PQgetResult(link);
            if (!result) {
                if (PQstatus(link) != CONNECTION_OK)
                    break;
                continue;
            }
            const ExecStatusType status = PQresultStatus(result);
            PQclear(result);
            if (status == PGRES_PIPELINE_SYNC)
                break;
        }
    }
    PQexitPipelineMode(link);
    inPipeline_ = false;
    connection_.dropIfBroken();
}
